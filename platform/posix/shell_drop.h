// Drop handles of the stand-in: the dropped paths, owned until DragFinish.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/shell_api.h"

namespace posix {

HDROP NewDropHandle(const std::vector<std::u16string>& paths);

} // namespace posix
