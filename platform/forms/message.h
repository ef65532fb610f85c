// A window message as the forms' handlers receive it.
#pragma once

#include "platform/win32.h"

namespace forms {

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

} // namespace forms
