// The block the shell hands to WM_DROPFILES, made from a list of paths.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace platform {

// A DROPFILES block with wide paths, each NUL-terminated, and a final NUL
// (two NULs when there is no path at all); nullptr when memory runs out.
// DragFinish frees it.
HDROP NewDropBlock(const std::vector<std::u16string>& paths);

} // namespace platform
