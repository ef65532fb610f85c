// An empty form to own the dialogs under test, as the main window does.
#pragma once

#include "platform/forms/form.h"

namespace testsupport {

inline constexpr forms::TFormDef OwnerFormDefinition{
    .Name = u"OwnerForm", .Caption = u"Owner", .ClientWidth = 600, .ClientHeight = 400, .Controls = {}};

class OwnerForm : public forms::TForm {
public:
    OwnerForm() : forms::TForm(OwnerFormDefinition) {}
};

// Whether `inner`'s centre lies on `outer`'s, give or take half a title
// bar up or down.
inline bool CentredOn(const forms::TBounds& inner, const forms::TBounds& outer)
{
    const int dx = (inner.Left + inner.Width / 2) - (outer.Left + outer.Width / 2);
    const int dy = (inner.Top + inner.Height / 2) - (outer.Top + outer.Height / 2);
    return dx >= -2 && dx <= 2 && dy >= -16 && dy <= 16;
}

} // namespace testsupport
