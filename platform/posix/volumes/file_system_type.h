// The type of the file system under a path, as the mount table names it
// ("ntfs3", "cifs", "fuseblk", …), so that a network or FUSE mount's
// server is not asked. Where the table does not name the device, statfs
// tells the kinds it knows by their magic number.
#pragma once

#include <string>

namespace platform::posix {

// The type of the file system under hostPath; empty when it cannot be told.
std::string FileSystemTypeOfPath(const std::string& hostPath);
// The same for an open file.
std::string FileSystemTypeOfFile(int fd);

} // namespace platform::posix
