// What the volume helper asks of the host system.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport::host {

// True when `dir` is the scratch volume, mounted and with named streams;
// otherwise false with the reason in `reason`.
bool IsStreamsVolume(const std::filesystem::path& dir, std::string& reason);

// Whether the build folder is on a file system without named streams, as
// the tests that need one expect; if not, the reason.
bool PlainFsAvailable(std::string* reason);

// Id of the running process, which keeps parallel test runs apart.
unsigned long ProcessId();

} // namespace testsupport::host
