// The shell, COM and window-message functions the program calls: the
// system's on Windows, the stand-in in posix/ elsewhere.
#pragma once

#include "platform/win32.h"

#if defined(_WIN32)
#include "win/shell_api.h"
#else
#include "posix/shell_api.h"
#endif
