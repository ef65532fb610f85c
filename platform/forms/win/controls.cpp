// What the controls' handlers read and change: messages to the real
// controls.

#include "platform/forms/backend.h"
#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms {

namespace {

HWND Window(const TControl& control) { return control.Native().Handle; }

} // namespace

namespace backend {

bool Enabled(const TControl& control) { return IsWindowEnabled(Window(control)) != FALSE; }

void SetEnabled(TControl& control, bool enabled) { EnableWindow(Window(control), enabled ? TRUE : FALSE); }

std::u16string Text(const TControl& control) { return win::WindowText(Window(control)); }

void SetText(TControl& control, const std::u16string& text) { SetWindowTextW(Window(control), platform::Wide(text)); }

int RowCount(const TListBox& list) { return static_cast<int>(SendMessageW(Window(list), LB_GETCOUNT, 0, 0)); }

std::u16string Row(const TListBox& list, int row)
{
    // The length excludes the terminator. LB_ERR means there is no such row, which the caller sees
    // as empty text, just like a row that is empty.
    const LRESULT length = SendMessageW(Window(list), LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR)
        return {};
    // LB_GETTEXT writes a terminator too, hence the extra unit: "abc" has length 3, needs a buffer
    // of 4 and is cut back to 3.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(Window(list), LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void AddRow(TListBox& list, const std::u16string& text)
{
    // The list box is created without LBS_SORT, so the row goes to the end and row numbers follow
    // the order of the calls.
    SendMessageW(Window(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::Wide(text)));
}

void ClearRows(TListBox& list) { SendMessageW(Window(list), LB_RESETCONTENT, 0, 0); }

// With no row selected the result is LB_ERR, which is -1; check for it before using the result as
// a row number.
int SelectedRow(const TListBox& list) { return static_cast<int>(SendMessageW(Window(list), LB_GETCURSEL, 0, 0)); }

bool Checked(const TCheckBox& box) { return SendMessageW(Window(box), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(TCheckBox& box, bool checked)
{
    // BM_SETCHECK sends the form no BN_CLICKED, so a change made here does not arrive as a user's
    // click.
    SendMessageW(Window(box), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::u16string StatusText(const TStatusBar& statusBar)
{
    HWND bar = Window(statusBar);
    // Only the low word is the length; the high word tells how the text is drawn.
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

// Screen readers read the bar by its text: its simple panel is no window
// text the system would name it by.
void SetStatusText(TStatusBar& bar, const std::u16string& text)
{
    // SB_SIMPLEID addresses the one panel of simple mode, which Configure turned on when the bar
    // was created.
    SendMessageW(Window(bar), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(platform::Wide(text)));
    win::SetAccessibleName(bar.Native(), text);
}

int Position(const TProgressBar& bar) { return static_cast<int>(SendMessageW(Window(bar), PBM_GETPOS, 0, 0)); }

void SetPosition(TProgressBar& bar, int position)
{
    // The control limits the value to its range, 0 to the description's Max: with a Max of 100,
    // 120 shows as 100.
    SendMessageW(Window(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Sends a pending WM_PAINT straight to the bar, so progress shows even while a handler keeps the
// message loop from running.
void Repaint(TProgressBar& bar) { UpdateWindow(Window(bar)); }

} // namespace backend

namespace win {

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    // The length asked for beforehand may be larger than the text, so the count really copied
    // decides the size; 0, for no text or a failure, gives an empty result.
    const int copied = GetWindowTextW(window, platform::Wide(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

} // namespace win

} // namespace forms
