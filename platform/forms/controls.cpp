// What every backend's controls share: their state read and set through
// the backend, and their events run the same way on every backend.
#include "platform/forms/controls.h"

#include "platform/forms/application.h"
#include "platform/forms/backend.h"

namespace forms {

// The definition is kept by reference and must outlive the control. The native side is a plain
// pointer that the control does not free: the form's native side owns it.
TControl::TControl(TForm& form, const TControlDef& definition, TNativeControl& native)
    : form_(form), definition_(definition), native_(&native)
{
}

TControl::~TControl() = default;

bool TControl::Enabled() const { return backend::Enabled(*this); }
void TControl::SetEnabled(bool enabled) { backend::SetEnabled(*this, enabled); }

std::u16string TLabel::Caption() const { return backend::Text(*this); }
void TLabel::SetCaption(const std::u16string& caption) { backend::SetText(*this, caption); }

int TListBox::Count() const { return backend::RowCount(*this); }
std::u16string TListBox::Item(int index) const { return backend::Row(*this, index); }
void TListBox::AddItem(const std::u16string& text) { backend::AddRow(*this, text); }
void TListBox::Clear() { backend::ClearRows(*this); }
int TListBox::ItemIndex() const { return backend::SelectedRow(*this); }

bool TCheckBox::Checked() const { return backend::Checked(*this); }
void TCheckBox::SetChecked(bool checked) { backend::SetChecked(*this, checked); }

std::u16string TButton::Caption() const { return backend::Text(*this); }
void TButton::SetCaption(const std::u16string& caption) { backend::SetText(*this, caption); }

std::u16string TEdit::Text() const { return backend::Text(*this); }
void TEdit::SetText(const std::u16string& text) { backend::SetText(*this, text); }

std::u16string TStatusBar::SimpleText() const { return backend::StatusText(*this); }
void TStatusBar::SetSimpleText(const std::u16string& text) { backend::SetStatusText(*this, text); }

int TProgressBar::Position() const { return backend::Position(*this); }
void TProgressBar::SetPosition(int position) { backend::SetPosition(*this, position); }
void TProgressBar::Repaint() { backend::Repaint(*this); }

namespace backend {

void ButtonClicked(TButton& button)
{
    // Checked once, before the handler: what OnClick does to the form's state does not stop the
    // modal result below.
    if (!button.Form().TakesInput())
        return;
    if (button.OnClick)
        Guarded([&] { button.OnClick(&button); });
    // Reached even when OnClick threw, since Guarded reports the exception and returns. This
    // result is set after the handler, so it follows any the handler set itself; a button with
    // mrNone leaves the handler's in place.
    if (button.Definition().ModalResult != mrNone)
        button.Form().SetModalResult(button.Definition().ModalResult);
}

void RowDoubleClicked(TListBox& list)
{
    if (list.OnDblClick && list.Form().TakesInput())
        Guarded([&] { list.OnDblClick(&list); });
}

bool KeyDown(TListBox& list, WORD& key)
{
    // Without a handler, or while the form takes no input, the key stays as it came and a nonzero
    // one gives true. A handler that sets VK_RETURN (13) to 0 gives false; one that throws before
    // changing the key leaves it to the list.
    if (list.OnKeyDown && list.Form().TakesInput())
        Guarded([&] { list.OnKeyDown(&list, key); });
    return key != 0;
}

bool CharacterTyped(TEdit& edit, char16_t& character)
{
    // The handler works on the caller's variable: turning u'a' into u'A' gives true with u'A' left
    // there for the caller.
    if (edit.OnKeyPress)
        Guarded([&] { edit.OnKeyPress(&edit, character); });
    return character != 0;
}

} // namespace backend

} // namespace forms
