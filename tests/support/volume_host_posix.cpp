#include "tests/support/volume_host.h"

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport::host {

namespace {

bool IsMountPoint(const fs::path& dir)
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    const std::string want = fs::weakly_canonical(dir).string();
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point;
        fields >> id >> parent >> devno >> root >> point;
        if (point == want)
            return true;
    }
    return false;
}

} // namespace

// The mount script mounts the volume with named streams or not at all.
bool IsStreamsVolume(const fs::path& dir, std::string& reason)
{
    if (IsMountPoint(dir))
        return true;
    reason = "the volume is not mounted at " + dir.string();
    return false;
}

// The build folder is on the host's own file system, which has no
// Windows-style named streams.
bool PlainFsAvailable(std::string*) { return true; }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

} // namespace testsupport::host
