// The stand-in's window handles are the toolkit's widgets.
#pragma once

#include "platform/posix/shell_api.h"

namespace posix {

void SetAcceptsDrops(HWND window, bool accept);

} // namespace posix
