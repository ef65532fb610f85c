/*
 * Keeps a form's list of its living components: construction appends the object, destruction
 * removes it, so the form must outlive them.
 */
#include "platform/forms/component.h"

#include <algorithm>

#include "platform/forms/form.h"

namespace forms {

TComponent::TComponent(TForm& owner, std::u16string_view name) : owner_(owner), name_(name)
{
    owner_.components_.push_back(this);
}

TComponent::~TComponent()
{
    auto& components = owner_.components_;
    components.erase(std::remove(components.begin(), components.end(), this), components.end());
}

} // namespace forms
