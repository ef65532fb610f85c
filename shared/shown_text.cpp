#include "shared/shown_text.h"

#include <algorithm>
#include <iterator>

#include "platform/win32.h"

namespace shared {

namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Characters that are not seen: the controls (C0, DEL, C1), the line and
// paragraph separators, the interlinear annotation controls, and Unicode's
// default ignorable code points (soft hyphen, combining grapheme joiner,
// fillers, zero-width and joiner characters, bidirectional marks,
// embeddings, overrides and isolates, word joiner and invisible operators,
// variation selectors, the byte order mark, tags). Sorted.
constexpr CodeRange Unseen[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool IsUnseen(char32_t c)
{
    const auto* range = std::lower_bound(std::begin(Unseen), std::end(Unseen), c,
                                         [](const CodeRange& r, char32_t value) { return r.last < value; });
    return range != std::end(Unseen) && range->first <= c;
}

void AppendHex(std::u16string& out, char32_t value, int digits)
{
    constexpr char16_t Hex[] = u"0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += Hex[(value >> shift) & 0xF];
}

void AppendCodeEscape(std::u16string& out, char32_t c)
{
    out += u"<U+";
    AppendHex(out, c, c > 0xFFFFF ? 6 : c > 0xFFFF ? 5 : 4);
    out += u'>';
}

// One character of a text: how many units it takes (a surrogate pair two),
// its code (or the host byte a unit carries), and whether it can be seen.
struct TCharacter {
    enum class TKind { Visible, Invisible, HostByte };
    std::size_t Units;
    char32_t Code;
    TKind Kind;
};

TCharacter CharacterAt(std::u16string_view text, std::size_t i)
{
    using TKind = TCharacter::TKind;
    const char16_t u = text[i];
    if (platform::IsHighSurrogate(u) && i + 1 < text.size() && platform::IsLowSurrogate(text[i + 1])) {
        const char32_t c = platform::CodePointOfPair(u, text[i + 1]);
        return {2, c, IsUnseen(c) ? TKind::Invisible : TKind::Visible};
    }
    if (const int byte = platform::CarriedHostByte(u); byte >= 0)
        return {1, static_cast<char32_t>(byte), TKind::HostByte};
    const bool unseen = platform::IsHighSurrogate(u) || platform::IsLowSurrogate(u) || IsUnseen(u);
    return {1, u, unseen ? TKind::Invisible : TKind::Visible};
}

// Writes the character at text[i] and returns how many units it took. A
// "<" is written as an escape too, so that every "<" shown begins one.
std::size_t AppendShown(std::u16string& out, std::u16string_view text, std::size_t i)
{
    const TCharacter c = CharacterAt(text, i);
    if (c.Kind == TCharacter::TKind::HostByte) {
        out += u"<x";
        AppendHex(out, c.Code, 2);
        out += u'>';
    } else if (c.Kind == TCharacter::TKind::Invisible || c.Code == u'<') {
        AppendCodeEscape(out, c.Code);
    } else {
        out.append(text.substr(i, c.Units));
    }
    return c.Units;
}

// Printable ASCII other than "<" is shown as it is: the common case.
bool IsPlain(char16_t u) { return u >= 0x20 && u < 0x7F && u != u'<'; }

} // namespace

std::u16string WithoutUnseen(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const TCharacter c = CharacterAt(text, i);
        if (c.Kind != TCharacter::TKind::Invisible)
            out.append(text.substr(i, c.Units));
        i += c.Units;
    }
    return out;
}

std::u16string ShownText(std::u16string_view text)
{
    const auto firstOther = std::find_if_not(text.begin(), text.end(), IsPlain);
    std::u16string out(text.begin(), firstOther);
    for (std::size_t i = static_cast<std::size_t>(firstOther - text.begin()); i < text.size();)
        i += AppendShown(out, text, i);
    return out;
}

} // namespace shared
