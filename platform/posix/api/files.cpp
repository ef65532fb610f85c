// CreateFileW and CloseHandle.
#include "platform/posix/errors.h"
#include "platform/posix/open_file.h"
#include "platform/wide.h"

using namespace platform::posix;

namespace {

// Relies on the disposition codes being consecutive, from CREATE_NEW (1) to TRUNCATE_EXISTING (5);
// 0 and 6 are refused.
bool ValidDisposition(DWORD disposition)
{
    return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
}

} // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    if (!lpFileName || !ValidDisposition(dwCreationDisposition))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // Emptying a file is a write, so GENERIC_WRITE must be among the rights asked for.
    if (dwCreationDisposition == TRUNCATE_EXISTING && !(dwDesiredAccess & GENERIC_WRITE))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    ResolvedPath path;
    if (const DWORD error = ResolvePath(PathArgument(lpFileName), path))
        return Fail(error, INVALID_HANDLE_VALUE);
    OpenRequest request;
    request.access = dwDesiredAccess;
    request.shareMode = dwShareMode;
    request.disposition = dwCreationDisposition;
    request.backupSemantics = (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0;
    OpenResult opened = OpenResolved(path, request);
    // Set before the result is examined, so a successful open also replaces the thread's last
    // error with the code it carries.
    SetLastError(opened.error);
    if (!opened.file)
        return INVALID_HANDLE_VALUE;
    // Ownership of the file moves into the handle table, to be given up through CloseHandle.
    return InsertHandle(std::move(opened.file));
}

BOOL CloseHandle(HANDLE hObject)
{
    // The kind must match: find handles are not closed here but by FindClose.
    if (!RemoveHandle(hObject, KernelObject::Kind::File))
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}
