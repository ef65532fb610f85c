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

OpenResult OpenResolved(const ResolvedPath& path, const OpenRequest& request);

} // namespace platform::posix
