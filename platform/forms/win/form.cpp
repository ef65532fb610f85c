// A form's life on the native controls: its window and controls built
// from the description, shown centred, modal with its owner disabled, and
// messages posted to its window.
#include "platform/forms/form.h"

#include "platform/forms/backend.h"
#include "platform/forms/win/native.h"

namespace forms {

TForm::TForm(const TFormDef& definition, TForm* owner)
    : definition_(definition), owner_(owner), native_(std::make_unique<TNativeForm>())
{
    try {
        win::CreateFormWindow(*this, *native_);
        BuildControls();
        win::ApplyTabOrder(*this);
    } catch (...) {
        win::DestroyFormWindow(*native_);
        throw;
    }
}

TForm::~TForm() { win::DestroyFormWindow(*native_); }

HWND TForm::Handle() const { return native_->Handle; }

bool TForm::Visible() const { return IsWindowVisible(native_->Handle) != FALSE; }

void TForm::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    ::PostMessageW(native_->Handle, msg, wParam, lParam);
}

void TForm::Show()
{
    win::CenterForm(*this);
    ShowWindow(native_->Handle, SW_SHOW);
    // The focus goes to the first control Tab reaches, as in a dialog.
    HWND focus = GetFocus();
    if (!focus || !IsChild(native_->Handle, focus))
        if (HWND first = GetNextDlgTabItem(native_->Handle, nullptr, FALSE))
            SetFocus(first);
    UpdateWindow(native_->Handle);
    DispatchShow();
}

namespace backend {

// The modal loop: the owner takes no input while it runs; a modal result
// ends it between two messages, so never inside a running handler.
int RunModal(TForm& form)
{
    HWND window = form.Handle();
    HWND owner = form.Owner() ? form.Owner()->Handle() : nullptr;
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) {
        win::RememberFocus(*form.Owner());
        EnableWindow(owner, FALSE);
    }
    form.Show();
    bool quit = false;
    while (form.ModalResult() == mrNone && !quit)
        win::PumpOne(true, quit);
    if (disableOwner)
        EnableWindow(owner, TRUE);
    ShowWindow(window, SW_HIDE);
    if (owner)
        SetActiveWindow(owner);
    return mrCancel;
}

// The loop sees the result at its next message; this one wakes it.
void EndModal(TForm& form, int) { ::PostMessageW(form.Handle(), WM_NULL, 0, 0); }

} // namespace backend

} // namespace forms
