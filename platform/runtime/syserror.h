// The system's message text for an error code, as the windows show it.
#pragma once

#include <string>

#include "platform/win32.h"

namespace runtime {

// The system message table's text for `code` in the default language, at
// most 256 characters, without trailing white space, control characters
// and full stops. Empty when the system has no text for the code.
std::u16string SysErrorMessage(DWORD code);

} // namespace runtime
