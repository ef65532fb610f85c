#include "platform/forms/controls.h"

namespace forms {

TControl::TControl(TForm& form, const TControlDef& definition, TNativeControl& native)
    : form_(form), definition_(definition), native_(&native)
{
}

TControl::~TControl() = default;

} // namespace forms
