// Whether a text holds a character that a Windows file name may not hold.
#pragma once

#include <string_view>

namespace shared {

// True when at least one character of `text` is one of " * / : < > ? \ |.
// Control characters and characters from 256 on are allowed.
bool HasInvalidFileNameChar(std::u16string_view text);

} // namespace shared
