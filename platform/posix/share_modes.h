// Windows share modes between opens made through the stand-in, in this and
// in other processes. Each open that asks for read, write or delete access
// marks its open file description with shared locks on a few bytes far
// beyond any data: one per access it has and one per access it denies to
// others. A new open conflicts when an existing open denies an access it
// asks for, or when it denies an access an existing open has. On a share
// mounted by the kernel's SMB client no marks are made: the client would
// send them to the server.
#pragma once

#include "platform/posix/win32_api.h"

namespace platform::posix {

// Checks the open on fd against the others and marks it. Returns 0, or
// ERROR_SHARING_VIOLATION (or another Win32 error) with fd left unmarked.
DWORD AcquireShareAccess(int fd, DWORD access, DWORD shareMode);

} // namespace platform::posix
