// What differs between hosts in how a form meets its window system.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QWidget>

#include "platform/forms/message.h"

namespace forms {

HWND WindowHandle(QWidget* widget);
QWidget* WidgetFromHandle(HWND handle);

// A drop handle holding `paths`, as the shell hands one to WM_DROPFILES.
HDROP NewDropHandle(const std::vector<std::u16string>& paths);

// A message of the native window system that a form handles itself.
bool TranslateNativeMessage(const QByteArray& eventType, void* message, TMessage& out);

} // namespace forms
