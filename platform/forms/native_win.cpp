#include "platform/forms/native.h"

#include <cstring>

#include "platform/shell.h"

namespace forms {

HWND WindowHandle(QWidget* widget) { return reinterpret_cast<HWND>(widget->winId()); }

QWidget* WidgetFromHandle(HWND handle) { return QWidget::find(reinterpret_cast<WId>(handle)); }

// A DROPFILES block with wide paths, each NUL-terminated, and a final NUL.
HDROP NewDropHandle(const std::vector<std::u16string>& paths)
{
    std::size_t chars = 1;
    for (const auto& path : paths)
        chars += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(WCHAR));
    if (!memory)
        return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* cursor = reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
    for (const auto& path : paths) {
        std::memcpy(cursor, path.c_str(), (path.size() + 1) * sizeof(char16_t));
        cursor += path.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

bool TranslateNativeMessage(const QByteArray& eventType, void* message, TMessage& out)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_DROPFILES)
        return false;
    out = TMessage{msg->message, msg->wParam, msg->lParam, 0};
    return true;
}

} // namespace forms
