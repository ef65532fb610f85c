// Gives a file an NTFS object id, which its backup stream then carries as a
// record of its own between the data streams.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// True when the file has an object id afterwards; otherwise the reason.
bool GiveObjectId(const std::filesystem::path& file, std::string* reason);

} // namespace testsupport
