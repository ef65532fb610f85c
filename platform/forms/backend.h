// What the backend-independent part of the forms layer asks of the backend
// behind it (Qt in qt/, Win32 in win/). Not for forms or their handlers.
#pragma once

#include "platform/forms/form.h"

namespace forms::backend {

// The native side of a control of the form, built from `definition`; the
// form's native side owns it.
TNativeControl& NewControl(TNativeForm& form, const TControlDef& definition);

// Connects the native control's events to `control`'s handlers.
void Connect(TControl& control);

// Runs the form's modal loop until EndModal ends it; returns the result
// the window system closed it with when nothing else did.
int RunModal(TForm& form);
void EndModal(TForm& form, int result);

} // namespace forms::backend
