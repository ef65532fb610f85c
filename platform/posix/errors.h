// The thread's last-error value and the translation of POSIX errors into
// the Win32 codes Windows gives for the same condition.
#pragma once

#include <string>

#include "platform/posix/win32_api.h"

namespace platform::posix {

DWORD Win32ErrorFromErrno(int err);

// A path that does not exist: 2 when its folder exists, 3 when the folder
// itself is missing (as Windows tells the two apart).
DWORD MissingPathError(const std::string& hostPath);

// Win32ErrorFromErrno, with ENOENT told apart by MissingPathError.
DWORD Win32ErrorForPath(int err, const std::string& hostPath);

// Whether an extended attribute call's errno means the item keeps no
// attributes of that kind here: the file system has none (ENOTSUP,
// ENOSYS) or the item lacks this one (ENODATA; ntfs-3g with
// streams_interface=none also answers so for an open file).
bool NoAttributeHere(int err);

// Whether an attribute call's errno, in a walk over the attributes that
// hold streams, only means there are no such streams: NoAttributeHere, or
// EINVAL and E2BIG (ntfs-3g with streams_interface=none may answer a list
// so; a list that cannot be read in one piece).
bool NoAttributeStreamsHere(int err);

// The Win32 error for a stream kept in an attribute that cannot be read:
// 2 when the attribute is gone, 223 for a value over the 64 KiB Linux
// reads, else as Win32ErrorFromErrno.
DWORD Win32ErrorForAttribute(int err);

// Sets the last error and hands back the failure result, so that a
// failing branch reads `return Fail(ERROR_X, FALSE);`.
template <typename T>
T Fail(DWORD code, T result)
{
    SetLastError(code);
    return result;
}

} // namespace platform::posix
