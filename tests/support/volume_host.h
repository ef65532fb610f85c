// What the volume helper asks of the host system.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport::host {

// True when `dir` is the scratch volume, mounted and with named streams;
// otherwise false with the reason in `reason`.
bool IsStreamsVolume(const std::filesystem::path& dir, std::string& reason);

// Id of the running process, which keeps parallel test runs apart.
unsigned long ProcessId();

} // namespace testsupport::host
