/*
 * Turns drops on or off for a widget.
 */
#include "platform/posix/shell_window.h"

#include <QWidget>

namespace posix {

void SetAcceptsDrops(HWND window, bool accept)
{
    // A null window is ignored.
    if (auto* widget = reinterpret_cast<QWidget*>(window))
        widget->setAcceptDrops(accept);
}

} // namespace posix
