// Opening a resolved path the way CreateFileW does: creation disposition,
// folders only with backup semantics, share modes.
#pragma once

#include <memory>

#include "platform/posix/file_object.h"
#include "platform/posix/stream_path.h"

namespace platform::posix {

struct OpenRequest {
    DWORD access = 0;
    DWORD shareMode = 0;
    DWORD disposition = OPEN_EXISTING;
    bool backupSemantics = false;
};

struct OpenResult {
    std::shared_ptr<FileObject> file; // null on failure
    DWORD error = ERROR_SUCCESS;      // the failure, or 183 when an existing file was opened by CREATE_ALWAYS/OPEN_ALWAYS
};

// Whether the open writes or truncates what it opens.
bool WritesOrTruncates(const OpenRequest& request);

// Opens the item, or has its kind of volume open the stream it names.
OpenResult OpenResolved(const ResolvedPath& path, const OpenRequest& request);

// How the host opens a path.
struct HostOpen {
    int extraFlags = 0; // added to the open's flags
    // Only an existing one, for reading: a missing one asked with
    // OPEN_ALWAYS is refused with ERROR_INVALID_NAME, as creating it would be.
    bool existingForReading = false;
};

// Opens `path.host` on the host itself: creation disposition, folders,
// special files and share modes as CreateFileW.
OpenResult OpenOnHost(const ResolvedPath& path, const OpenRequest& request, HostOpen how = {});

} // namespace platform::posix
