// The Windows API as the program's units see it. On Windows these are the
// system's own headers; elsewhere the stand-in in posix/ declares exactly
// the types, constants and functions the program uses, with the same names.
#pragma once

#if defined(_WIN32)
#include "win/win32_api.h"
#else
#include "posix/win32_api.h"
#endif

#include "wide.h"
