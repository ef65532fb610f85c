// What Windows reports about a file from what stat and the volume say.
#pragma once

#include <string>

#include <sys/stat.h>

#include "platform/posix/win32_api.h"

namespace platform::posix {

// The NTFS attributes where the volume keeps them (ntfs-3g's
// "system.ntfs_attrib"), else what the mode shows: folder, read-only,
// archive for files.
DWORD FileAttributesOf(const std::string& hostPath, const struct stat& st);

FILETIME FileTimeFrom(const struct timespec& time);

} // namespace platform::posix
