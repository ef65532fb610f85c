// Names as the windows show them, over arbitrary host bytes and arbitrary
// UTF-16 units: the host bytes come back unchanged from their UTF-16 form,
// valid text is unchanged by the trip, what is shown holds nothing that
// cannot be seen, and it reads back as exactly the name it came from, so
// two different names never look the same.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/win32.h"
#include "shared/shown_text.h"

namespace {

bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

bool HasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (IsSurrogate(text[i]))
            return true;
    }
    return false;
}

// A few characters that must never reach a row as they are.
bool IsHiddenUnit(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xAD || (u >= 0x200B && u <= 0x200F) ||
           (u >= 0x2028 && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF;
}

std::optional<char32_t> Hex(std::u16string_view digits)
{
    if (digits.empty() || digits.size() > 6)
        return std::nullopt;
    char32_t value = 0;
    for (const char16_t d : digits) {
        const int v = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'A' && d <= u'F' ? d - u'A' + 10 : -1;
        if (v < 0)
            return std::nullopt;
        value = value * 16 + static_cast<char32_t>(v);
    }
    return value;
}

void AppendUnits(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// Reads a shown text back: "<U+hex>" is that character, "<xHH>" the unit
// that carries host byte HH; every other "<" is not something ShownText
// writes.
std::optional<std::u16string> ReadBack(std::u16string_view shown)
{
    std::u16string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != u'<') {
            text += shown[i];
            continue;
        }
        const auto end = shown.find(u'>', i);
        if (end == std::u16string_view::npos)
            return std::nullopt;
        const auto escape = shown.substr(i + 1, end - i - 1);
        if (escape.starts_with(u"U+") && escape.size() >= 6) {
            const auto c = Hex(escape.substr(2));
            if (!c)
                return std::nullopt;
            AppendUnits(text, *c);
        } else if (escape.starts_with(u"x") && escape.size() == 3) {
            const auto byte = Hex(escape.substr(1));
            if (!byte || *byte < 0x80)
                return std::nullopt;
            text += static_cast<char16_t>(0xDC00 + *byte);
        } else {
            return std::nullopt;
        }
        i = end;
    }
    return text;
}

void CheckShown(std::u16string_view name)
{
    const std::u16string shown = shared::ShownText(name);
    for (const char16_t u : shown)
        FUZZ_CHECK(!IsHiddenUnit(u));
    FUZZ_CHECK(!HasLoneSurrogate(shown));
    const auto back = ReadBack(shown);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Host names are bytes, valid UTF-8 or not: they survive the trip.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string fromHost = platform::FromUtf8(bytes);
    FUZZ_CHECK(platform::ToUtf8(fromHost) == bytes);
    CheckShown(fromHost);

    // Valid UTF-16 text, non-BMP characters included, goes to UTF-8 and
    // back unchanged.
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    if (!HasLoneSurrogate(units))
        FUZZ_CHECK(platform::FromUtf8(platform::ToUtf8(units)) == units);
    CheckShown(units);
    return 0;
}
