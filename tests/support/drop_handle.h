// Drop handles as the shell hands them to WM_DROPFILES, made for tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace testsupport {

// A drop of `paths`, in this order.
HDROP NewDropHandle(const std::vector<std::u16string>& paths);

// How many handles made by NewDropHandle DragFinish has not finished yet.
std::size_t UnfinishedDropHandles();

// Whether a drop can carry an item without a path. The shell's own drop
// block cannot: its list of paths ends at the first empty one.
bool DropCanHoldEmptyItems();

} // namespace testsupport
