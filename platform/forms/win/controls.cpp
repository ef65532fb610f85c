// What the controls' handlers read and change: messages to the real
// controls.

#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms {

namespace {

HWND Window(const TControl& control) { return control.Native().Handle; }

void SetTextOf(HWND window, const std::u16string& text) { SetWindowTextW(window, platform::Wide(text)); }

} // namespace

bool TControl::Enabled() const { return IsWindowEnabled(Window(*this)) != FALSE; }

void TControl::SetEnabled(bool enabled) { EnableWindow(Window(*this), enabled ? TRUE : FALSE); }

std::u16string TLabel::Caption() const { return win::WindowText(Window(*this)); }

void TLabel::SetCaption(const std::u16string& caption) { SetTextOf(Window(*this), caption); }

int TListBox::Count() const { return static_cast<int>(SendMessageW(Window(*this), LB_GETCOUNT, 0, 0)); }

std::u16string TListBox::Item(int index) const
{
    const LRESULT length = SendMessageW(Window(*this), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR)
        return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(Window(*this), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void TListBox::AddItem(const std::u16string& text)
{
    SendMessageW(Window(*this), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::Wide(text)));
}

void TListBox::Clear() { SendMessageW(Window(*this), LB_RESETCONTENT, 0, 0); }

int TListBox::ItemIndex() const { return static_cast<int>(SendMessageW(Window(*this), LB_GETCURSEL, 0, 0)); }

bool TCheckBox::Checked() const { return SendMessageW(Window(*this), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked)
{
    SendMessageW(Window(*this), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::u16string TButton::Caption() const { return win::WindowText(Window(*this)); }

void TButton::SetCaption(const std::u16string& caption) { SetTextOf(Window(*this), caption); }

std::u16string TEdit::Text() const { return win::WindowText(Window(*this)); }

void TEdit::SetText(const std::u16string& text) { SetTextOf(Window(*this), text); }

std::u16string TStatusBar::SimpleText() const
{
    HWND bar = Window(*this);
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

void TStatusBar::SetSimpleText(const std::u16string& text)
{
    SendMessageW(Window(*this), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(platform::Wide(text)));
}

int TProgressBar::Position() const { return static_cast<int>(SendMessageW(Window(*this), PBM_GETPOS, 0, 0)); }

void TProgressBar::SetPosition(int position)
{
    SendMessageW(Window(*this), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TProgressBar::Repaint() { UpdateWindow(Window(*this)); }

namespace win {

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, platform::Wide(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

} // namespace win

} // namespace forms
