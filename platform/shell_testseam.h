// For tests only: what the shell stand-in can tell about its drop handles.
// The program never calls this.
#pragma once

#include <cstddef>

namespace platform::testseam {

// Drop handles made from toolkit drops that DragFinish has not finished.
std::size_t UnfinishedDropHandles();

} // namespace platform::testseam
