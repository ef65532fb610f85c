/*
 * Makes drop handles through the platform layer, whose test seam also keeps the count of those
 * still unfinished.
 */
#include "tests/support/drop_handle.h"

#include "platform/shell.h"
#include "platform/shell_testseam.h"

namespace testsupport {

HDROP NewDropHandle(const std::vector<std::u16string>& paths) { return platform::NewDropBlock(paths); }

std::size_t UnfinishedDropHandles() { return platform::testseam::UnfinishedDropHandles(); }

bool DropCanHoldEmptyItems() { return true; }

} // namespace testsupport
