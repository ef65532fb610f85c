#include "shared/file_name_check.h"

#include <bitset>

namespace shared {

namespace {

// The forbidden characters as a set indexed by character code; codes from
// 256 on are never members.
const std::bitset<256>& InvalidFileNameChars()
{
    static const std::bitset<256> set = [] {
        std::bitset<256> chars;
        for (const char16_t c : std::u16string_view(u"\"*/:<>?\\|"))
            chars.set(c);
        return chars;
    }();
    return set;
}

} // namespace

bool HasInvalidFileNameChar(std::u16string_view text)
{
    const auto& invalid = InvalidFileNameChars();
    for (const char16_t c : text)
        if (c < invalid.size() && invalid.test(c))
            return true;
    return false;
}

} // namespace shared
