#include "tests/support/wine.h"

namespace testsupport {

// The host build runs natively.
bool RunningUnderWine() { return false; }

} // namespace testsupport
