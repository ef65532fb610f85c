// For tests only: what the shell stand-in can tell about its drop handles.
// The program never calls this.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::testseam {

// Drop handles made from toolkit drops that DragFinish has not finished.
std::size_t UnfinishedDropHandles();

// Calls `watcher` after every CoUninitialize from now on; an empty one
// stops watching.
void WatchCoUninitialize(std::function<void()> watcher);

} // namespace platform::testseam
