// A form's life on the native controls: its window made and destroyed, the
// Tab order of its controls, shown centred, modal with its owner disabled,
// and messages posted to its window.
#include "platform/forms/backend.h"
#include "platform/forms/win/native.h"
#include "platform/wide.h"

namespace forms {

namespace backend {

TNativeForm* NewForm(TForm& form)
{
    auto native = std::make_unique<TNativeForm>();
    native->Form = &form;
    try {
        win::CreateFormWindow(form, *native);
    } catch (...) {
        win::DestroyFormWindow(*native);
        throw;
    }
    return native.release();
}

void DestroyForm(TNativeForm* form)
{
    win::DestroyFormWindow(*form);
    delete form;
}

// Tab visits the controls in the order of their windows.
void SetTabOrder(TForm&, const std::vector<TControl*>& order)
{
    HWND previous = HWND_TOP;
    for (const TControl* control : order) {
        HWND window = control->Native().Handle;
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    }
}

HWND Handle(const TForm& form) { return form.Native().Handle; }

bool Visible(const TForm& form) { return IsWindowVisible(form.Native().Handle) != FALSE; }

void SetCaption(TForm& form, const std::u16string& caption)
{
    SetWindowTextW(form.Native().Handle, platform::Wide(caption));
}

void PostMessage(TForm& form, const TMessage& message)
{
    ::PostMessageW(form.Native().Handle, message.Msg, message.WParam, message.LParam);
}

void Show(TForm& form)
{
    HWND window = form.Native().Handle;
    win::CenterForm(form);
    ShowWindow(window, SW_SHOW);
    // The focus goes to the first control Tab reaches, as in a dialog.
    HWND focus = GetFocus();
    if (!focus || !IsChild(window, focus))
        if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE))
            SetFocus(first);
    UpdateWindow(window);
    form.DispatchShow();
}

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
