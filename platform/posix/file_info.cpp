/*
 * Builds Windows attributes and times from stat data. Attributes stored by the volume win over
 * those derived from the mode, and the folder bit is added from stat in either case.
 */
#include "platform/posix/file_info.h"

#include <cstdint>

#include <sys/xattr.h>

namespace platform::posix {

namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t EpochDifference = 11644473600;

bool ReadNtfsAttributes(const std::string& hostPath, DWORD& attributes)
{
    unsigned char value[4] = {};
    // Only a value of exactly four bytes counts; otherwise attributes stays untouched and the
    // caller falls back to the mode.
    if (::getxattr(hostPath.c_str(), "system.ntfs_attrib", value, sizeof value) != sizeof value)
        return false;
    // The lowest byte comes first: 21 00 00 00 in hex gives 0x21, read-only and archive.
    attributes = DWORD{value[0]} | DWORD{value[1]} << 8 | DWORD{value[2]} << 16 | DWORD{value[3]} << 24;
    return true;
}

DWORD AttributesFromMode(const struct stat& st)
{
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Read-only needs all three write bits clear: 0444 qualifies, 0464 does not.
    if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

} // namespace

DWORD FileAttributesOf(const std::string& hostPath, const struct stat& st)
{
    DWORD attributes = 0;
    if (!ReadNtfsAttributes(hostPath, attributes))
        attributes = AttributesFromMode(st);
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Windows has no empty attribute set; FILE_ATTRIBUTE_NORMAL stands for no other bits.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

FILETIME FileTimeFrom(const struct timespec& time)
{
    // FILETIME counts 100 ns ticks, so a second is 10,000,000 of them and nanoseconds are divided
    // by 100, the rest dropped. 1970-01-01 gives 116444736000000000, which is then split into two
    // 32-bit halves.
    const auto ticks = static_cast<std::uint64_t>((time.tv_sec + EpochDifference) * 10'000'000 + time.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

} // namespace platform::posix
