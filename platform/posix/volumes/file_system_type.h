// The type of the file system under a path, as the mount table names it
// ("ntfs3", "cifs", "fuseblk", …), so that a network or FUSE mount's
// server is not asked. Where the table does not name the device, statfs
// tells the kinds it knows by their magic number.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/volumes/mount_table.h"

namespace platform::posix {

// The file system under hostPath: its type, empty when it cannot be told,
// and its mount where the mount table names the device.
struct FileSystemOfPath {
    std::string type;
    std::optional<MountTableEntry> mount;
};
FileSystemOfPath FileSystemOf(const std::string& hostPath);
// The same for an open file.
std::string FileSystemTypeOfFile(int fd);

} // namespace platform::posix
