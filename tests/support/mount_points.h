// Mount points as the kernel lists them in /proc/self/mountinfo, where a
// space, tab, newline or backslash of a path is written as \ooo (octal).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A path field of mountinfo as the path it stands for.
std::string DecodeMountInfoPath(std::string_view field);
// A path as mountinfo writes it (for tables a test writes itself).
std::string EncodeMountInfoPath(std::string_view path);

// Whether `dir`, exactly as given, is a mount point.
bool IsMountPoint(const std::filesystem::path& dir);

} // namespace testsupport
