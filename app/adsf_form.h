// The main window's description: its controls, where they sit, their
// captions, tab order and settings.
#pragma once

#include "platform/forms/definition.h"

namespace app {

extern const forms::TFormDef ADSFormDefinition;

} // namespace app
