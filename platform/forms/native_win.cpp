/*
 * Maps widgets to system window handles and back, and picks file drops out of the native message
 * stream.
 */
#include "platform/forms/native.h"

#include "platform/shell.h"
#include "platform/win/drop_block.h"

namespace forms {

HWND WindowHandle(QWidget* widget) { return reinterpret_cast<HWND>(widget->winId()); }

// Null when no widget of this process has that handle.
QWidget* WidgetFromHandle(HWND handle) { return QWidget::find(reinterpret_cast<WId>(handle)); }

HDROP NewDropHandle(const std::vector<std::u16string>& paths) { return platform::NewDropBlock(paths); }

bool TranslateNativeMessage(const QByteArray& eventType, void* message, TMessage& out)
{
    // Checked before the cast, since the event type tells that message points to a MSG.
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_DROPFILES)
        return false;
    out = TMessage{msg->message, msg->wParam, msg->lParam, 0};
    return true;
}

} // namespace forms
