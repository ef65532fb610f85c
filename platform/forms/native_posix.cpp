/*
 * Uses the widget pointer itself as the window handle, so handles convert by a cast alone.
 */
#include "platform/forms/native.h"

#include "platform/posix/shell_drop.h"

namespace forms {

HWND WindowHandle(QWidget* widget) { return reinterpret_cast<HWND>(widget); }

QWidget* WidgetFromHandle(HWND handle) { return reinterpret_cast<QWidget*>(handle); }

HDROP NewDropHandle(const std::vector<std::u16string>& paths) { return posix::NewDropHandle(paths); }

// Claims no message and leaves out untouched.
bool TranslateNativeMessage(const QByteArray&, void*, TMessage&) { return false; }

} // namespace forms
