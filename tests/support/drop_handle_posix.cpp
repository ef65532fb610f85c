#include "tests/support/drop_handle.h"

#include "platform/forms/native.h"
#include "platform/shell_testseam.h"

namespace testsupport {

HDROP NewDropHandle(const std::vector<std::u16string>& paths) { return forms::NewDropHandle(paths); }

std::size_t UnfinishedDropHandles() { return platform::testseam::UnfinishedDropHandles(); }

bool DropCanHoldEmptyItems() { return true; }

} // namespace testsupport
