#include "tests/support/volume_host.h"

#include <unistd.h>

#include "tests/support/mount_points.h"

namespace fs = std::filesystem;

namespace testsupport::host {

// The mount script mounts the volume with named streams or not at all.
bool IsStreamsVolume(const fs::path& dir, std::string& reason)
{
    if (IsMountPoint(fs::weakly_canonical(dir)))
        return true;
    reason = "the volume is not mounted at " + dir.string();
    return false;
}

// The build folder is on the host's own file system, which has no
// Windows-style named streams.
bool PlainFsAvailable(std::string*) { return true; }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

} // namespace testsupport::host
