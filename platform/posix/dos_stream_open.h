// Opening a stream kept in an attribute of a file or folder (a file
// server's or ntfs-3g's): for reading only, as a snapshot of its bytes
// taken at the open.
#pragma once

#include "platform/posix/open_file.h"

namespace platform::posix {

// Writing, truncating or creating such a stream fails with
// ERROR_INVALID_NAME, as any stream path does on a file system without
// named streams; a stream removed since it was found gives
// ERROR_FILE_NOT_FOUND, one that may not be read ERROR_ACCESS_DENIED, one
// over the 64 KiB Linux reads ERROR_FILE_TOO_LARGE.
OpenResult OpenDosStream(const ResolvedPath& path, const OpenRequest& request);

} // namespace platform::posix
