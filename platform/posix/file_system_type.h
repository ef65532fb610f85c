// The file-system type (statfs f_type) of a path or an open file, for the
// kinds the stand-in treats apart: the kernel's own NTFS drivers and its
// SMB client.
#pragma once

#include <string>

namespace platform::posix {

// The type of the file system under hostPath, or 0 when it cannot be asked.
long FileSystemTypeOfPath(const std::string& hostPath);
// The same for an open file.
long FileSystemTypeOfFile(int fd);

// ntfs3, and the read-only ntfs driver and its read-write successor (which
// share one type): neither gives a way to named streams.
bool IsKernelNtfs(long type);

// The kernel's SMB client (cifs, and the SMB2/3 dialects' type): it sends
// byte-range locks to the server and gives streams through its query-info
// passthrough.
bool IsKernelSmbClient(long type);

} // namespace platform::posix
