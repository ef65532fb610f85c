// A form's life: built from its description, shown modally with its owner
// disabled, or shown without waiting; messages posted to its window.
#include "platform/forms/form.h"

#include "platform/forms/win/native.h"

namespace forms {

TForm::TForm(const TFormDef& definition, TForm* owner)
    : definition_(definition), owner_(owner), native_(std::make_unique<TNativeForm>())
{
    try {
        win::CreateFormWindow(*this, *native_);
        win::CreateControls(*this, *native_, controls_);
    } catch (...) {
        win::DestroyFormWindow(*native_);
        throw;
    }
}

TForm::~TForm()
{
    win::DestroyFormWindow(*native_);
    controls_.clear();
}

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
    UpdateWindow(native_->Handle);
    DispatchShow();
}

// The modal loop: the owner takes no input while it runs; a modal result
// set by a handler ends it once that handler has returned.
int TForm::ShowModal()
{
    modalResult_ = mrNone;
    modal_ = true;
    HWND ownerWindow = owner_ ? owner_->Handle() : nullptr;
    const bool ownerWasEnabled = ownerWindow && IsWindowEnabled(ownerWindow);
    if (ownerWasEnabled)
        EnableWindow(ownerWindow, FALSE);
    Show();
    if (HWND first = GetNextDlgTabItem(native_->Handle, nullptr, FALSE))
        SetFocus(first);
    bool quit = false;
    while (modalResult_ == mrNone && !quit)
        win::PumpOne(true, quit);
    if (ownerWasEnabled)
        EnableWindow(ownerWindow, TRUE);
    ShowWindow(native_->Handle, SW_HIDE);
    if (ownerWindow)
        SetActiveWindow(ownerWindow);
    modal_ = false;
    return modalResult_ != mrNone ? modalResult_ : mrCancel;
}

} // namespace forms
