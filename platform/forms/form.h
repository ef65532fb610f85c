// A window built from its description: a fixed dialog frame (the system
// menu and the close box only, neither resizable nor minimizable), centred
// as described, modal results, messages posted to itself, and the shell's
// file drop delivered as WM_DROPFILES. Forms derive from TForm, take their
// controls by name and handle messages in WndProc.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/forms/component.h"
#include "platform/forms/controls.h"
#include "platform/forms/definition.h"
#include "platform/forms/message.h"

namespace forms {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// The backend's own side of a form.
struct TNativeForm;
// Destroys it (through the backend).
struct TNativeFormDeleter {
    void operator()(TNativeForm* native) const;
};

class TForm {
public:
    // Builds the window and every control of `definition` (which must
    // outlive the form); `owner` is the form it belongs to, if any.
    explicit TForm(const TFormDef& definition, TForm* owner = nullptr);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    const TFormDef& Definition() const { return definition_; }
    TForm* Owner() const { return owner_; }

    // Shows the form modally; returns the modal result that closed it.
    // Escape and the close box close it with mrCancel. While it is up, every
    // other form takes no input.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes a modal form once the handler running now
    // has returned, as the modal loop checks it between messages.
    void SetModalResult(int result);

    // Shows the form without waiting (the main form); its close box closes it.
    void Show();
    // The title bar's text; the description's caption until changed.
    void SetCaption(const std::u16string& caption);
    bool Visible() const;

    // The window's system handle.
    HWND Handle() const;

    // Queues a message to this form; WndProc receives it later, from the
    // message loop.
    void PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Every control and component by its name; null when there is none.
    TControl* FindControl(std::u16string_view name) const;
    TComponent* FindComponent(std::u16string_view name) const;

    // For the backend: a message for WndProc (a posted one, WM_DROPFILES),
    // run with the default report of an escaped exception; a modal result
    // set meanwhile takes effect afterwards.
    void Dispatch(TMessage& message);
    // For the backend: false while a modal form other than this one is up.
    // A form that takes no input ignores drops (finishing them), clicks,
    // double-clicks and keys meant for its handlers.
    bool TakesInput() const;
    // For the backend: the form has just been shown.
    void DispatchShow();
    // For the backend: the form runs modally now, so its close box and
    // Escape end it with mrCancel.
    bool IsModal() const { return modal_; }
    TNativeForm& Native() const { return *native_; }

protected:
    // Messages posted with PostMessage and WM_DROPFILES.
    virtual void WndProc(TMessage& message);
    virtual void FormShow() {}

    // The control named `name`, of the kind T; a form description that
    // lacks it is a programming error (std::logic_error).
    template <typename T>
    T& Control(std::u16string_view name) const
    {
        auto* control = dynamic_cast<T*>(FindControl(name));
        if (!control)
            MissingControl(name);
        return *control;
    }

private:
    friend class TComponent;
    [[noreturn]] static void MissingControl(std::u16string_view name);
    // Makes every control of the description, each over its native side,
    // ties each label to the control it names, and gives them the
    // description's Tab order.
    void BuildControls();
    void CloseIfModalResult();

    const TFormDef& definition_;
    TForm* owner_;
    std::unique_ptr<TNativeForm, TNativeFormDeleter> native_;
    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<TComponent*> components_;
    int modalResult_ = mrNone;
    int dispatchDepth_ = 0;
    bool modal_ = false;
};

} // namespace forms
