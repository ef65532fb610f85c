/*
 * Defines the host's path separators and marks its names as bytes.
 */
#include "platform/win32.h"

namespace platform {
const char16_t PathDelim = u'/';
const std::u16string_view FileNameDelims = u"/";
const bool HostNamesAreBytes = true;
}
