// Dropping files on a window as the file manager does: a drag with the
// paths as local file URLs enters the window, then drops there.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

namespace testsupport {

// True when the window took the drop; false when it does not accept drops
// or refused the drag.
bool DropFiles(QWidget& window, const std::vector<std::u16string>& paths);

} // namespace testsupport
