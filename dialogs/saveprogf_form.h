// The progress dialog's description.
#pragma once

#include "platform/forms/definition.h"

namespace dialogs {

extern const forms::TFormDef SaveProgFormDefinition;

} // namespace dialogs
