// The save-name dialog's description.
#pragma once

#include "platform/forms/definition.h"

namespace dialogs {

extern const forms::TFormDef SaveFormDefinition;

} // namespace dialogs
