// What every backend's forms share: the window and its controls built from
// the description in their Tab order, modal results, dispatch of messages,
// lookup by name.
#include "platform/forms/form.h"

#include <algorithm>
#include <stdexcept>

#include "platform/forms/application.h"
#include "platform/forms/backend.h"
#include "platform/shell.h"
#include "platform/wide.h"

namespace forms {

void TNativeFormDeleter::operator()(TNativeForm* native) const { backend::DestroyForm(native); }

TForm::TForm(const TFormDef& definition, TForm* owner)
    : definition_(definition), owner_(owner), native_(backend::NewForm(*this))
{
    BuildControls();
}

TForm::~TForm() = default;

void TForm::Show() { backend::Show(*this); }

bool TForm::Visible() const { return backend::Visible(*this); }

void TForm::SetCaption(const std::u16string& caption) { backend::SetCaption(*this, caption); }

HWND TForm::Handle() const { return backend::Handle(*this); }

void TForm::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    backend::PostMessage(*this, TMessage{msg, wParam, lParam, 0});
}

namespace {

// The controls in the order of their windows (WindowOrder), which Tab
// follows.
std::vector<TControl*> ControlsInWindowOrder(const TForm& form)
{
    std::vector<TControl*> order;
    for (const TControlDef* definition : WindowOrder(form.Definition()))
        order.push_back(form.FindControl(definition->Name));
    return order;
}

// The modal forms that are up, the innermost last.
std::vector<const TForm*>& ModalForms()
{
    static std::vector<const TForm*> forms;
    return forms;
}

// Keeps a form among the modal ones for as long as its loop runs.
class TModalScope {
public:
    explicit TModalScope(const TForm& form) { ModalForms().push_back(&form); }
    ~TModalScope() { ModalForms().pop_back(); }
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;
};

} // namespace

void TForm::BuildControls()
{
    // A lambda here has the form's access to the controls' constructors.
    const auto make = [this](const TControlDef& definition, TNativeControl& native) -> TControl* {
        switch (definition.Kind) {
        case TControlKind::Label: return new TLabel(*this, definition, native);
        case TControlKind::ListBox: return new TListBox(*this, definition, native);
        case TControlKind::CheckBox: return new TCheckBox(*this, definition, native);
        case TControlKind::Button: return new TButton(*this, definition, native);
        case TControlKind::Edit: return new TEdit(*this, definition, native);
        case TControlKind::StatusBar: return new TStatusBar(*this, definition, native);
        case TControlKind::ProgressBar: return new TProgressBar(*this, definition, native);
        case TControlKind::Bevel: return new TBevel(*this, definition, native);
        }
        throw std::logic_error("unknown control kind");
    };
    for (const TControlDef& definition : definition_.Controls) {
        TNativeControl& native = backend::NewControl(*native_, definition);
        std::unique_ptr<TControl> control(make(definition, native));
        controls_.push_back(std::move(control));
        backend::Connect(*controls_.back());
    }
    const std::vector<TControl*> order = ControlsInWindowOrder(*this);
    for (const auto& control : controls_)
        if (control->Kind() == TControlKind::Label && !control->Definition().FocusControl.empty())
            backend::SetLabel(static_cast<TLabel&>(*control), *FindControl(control->Definition().FocusControl));
    backend::SetTabOrder(*this, order);
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    modal_ = true;
    int closedWith = mrCancel;
    {
        const TModalScope scope(*this);
        closedWith = backend::RunModal(*this);
    }
    modal_ = false;
    return modalResult_ != mrNone ? modalResult_ : closedWith;
}

bool TForm::TakesInput() const { return ModalForms().empty() || ModalForms().back() == this; }

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    CloseIfModalResult();
}

// Inside a message handler the result waits until the handler returns.
void TForm::CloseIfModalResult()
{
    if (modal_ && modalResult_ != mrNone && dispatchDepth_ == 0)
        backend::EndModal(*this, modalResult_);
}

// A drop on a form that takes no input changes nothing; the drop is still
// finished, as its handler would have done.
void TForm::Dispatch(TMessage& message)
{
    if (message.Msg == WM_DROPFILES && !TakesInput()) {
        DragFinish(reinterpret_cast<HDROP>(message.WParam));
        message.Result = 0;
        return;
    }
    ++dispatchDepth_;
    Guarded([&] { WndProc(message); });
    --dispatchDepth_;
    CloseIfModalResult();
}

void TForm::DispatchShow()
{
    Guarded([&] { FormShow(); });
}

void TForm::WndProc(TMessage&) {}

TControl* TForm::FindControl(std::u16string_view name) const
{
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [name](const auto& control) { return control->Name() == name; });
    return found == controls_.end() ? nullptr : found->get();
}

TComponent* TForm::FindComponent(std::u16string_view name) const
{
    const auto found = std::find_if(components_.begin(), components_.end(),
                                    [name](const TComponent* component) { return component->Name() == name; });
    return found == components_.end() ? nullptr : *found;
}

void TForm::MissingControl(std::u16string_view name)
{
    throw std::logic_error("the form has no control " + platform::ToUtf8(std::u16string(name)) +
                           " of the kind asked for");
}

} // namespace forms
