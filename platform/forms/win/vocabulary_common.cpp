// The parts of forms, controls and components that do not depend on the
// window system: finding controls by name, the modal result, dispatching
// messages with the default report of an escaped exception.
#include <algorithm>
#include <stdexcept>

#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/wide.h"

namespace forms {

TControl::TControl(TForm& form, const TControlDef& definition, TNativeControl& native)
    : form_(form), definition_(definition), native_(&native)
{
}

TControl::~TControl() = default;

TComponent::TComponent(TForm& owner, std::u16string_view name) : owner_(owner), name_(name)
{
    owner_.components_.push_back(this);
}

TComponent::~TComponent()
{
    auto& list = owner_.components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

TControl* TForm::FindControl(std::u16string_view name) const
{
    for (const auto& control : controls_)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

TComponent* TForm::FindComponent(std::u16string_view name) const
{
    for (TComponent* component : components_)
        if (component->Name() == name)
            return component;
    return nullptr;
}

void TForm::MissingControl(std::u16string_view name)
{
    throw std::logic_error("form has no control " + platform::ToUtf8(name) + " of that kind");
}

void TForm::SetModalResult(int result) { modalResult_ = result; }

void TForm::WndProc(TMessage&) {}

void TForm::Dispatch(TMessage& message)
{
    ++dispatchDepth_;
    Guarded([&] { WndProc(message); });
    --dispatchDepth_;
}

void TForm::DispatchShow()
{
    Guarded([&] { FormShow(); });
}

} // namespace forms
