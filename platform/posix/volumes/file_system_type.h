// The kinds of file system the stand-in treats apart: the kernel's own
// NTFS drivers and its SMB client. Told by the mount table (statfs where
// the table does not name the device), so that a network or FUSE mount's
// server is not asked.
#pragma once

#include <string>

namespace platform::posix {

enum class FileSystemKind {
    // ntfs3, and the read-only ntfs driver and its read-write successor
    // (statfs 0x7366746e, 0x5346544e): no way to named streams.
    KernelNtfs,
    // The kernel's SMB client (cifs, smb3; statfs 0xFF534D42, 0xFE534D42):
    // it sends byte-range locks to the server and gives streams through
    // its query-info passthrough.
    KernelSmbClient,
    Other,
};

// The kind of the file system under hostPath (Other when it cannot be asked).
FileSystemKind FileSystemKindOfPath(const std::string& hostPath);
// The same for an open file.
FileSystemKind FileSystemKindOfFile(int fd);

} // namespace platform::posix
