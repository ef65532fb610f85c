// The shell, COM and window-message functions the program calls: the
// system's on Windows, the stand-in in posix/ elsewhere.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

#if defined(_WIN32)
#include "win/shell_api.h"
#else
#include "posix/shell_api.h"
#endif

namespace platform {

// The drop block the shell hands to WM_DROPFILES, holding `paths` in this
// order; nullptr when memory runs out. DragFinish frees it.
HDROP NewDropBlock(const std::vector<std::u16string>& paths);

} // namespace platform
