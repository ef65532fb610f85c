#include "platform/win32.h"

#include <bit>
#include <cstring>
#include <functional>

namespace platform {

namespace {

// Bytes that are not part of valid UTF-8 travel as lone low surrogates
// U+DC80..U+DCFF, one per byte, so any host file name survives the round
// trip. This cannot collide with a valid name: a valid UTF-8 sequence
// never decodes to a surrogate (encoded surrogates are themselves invalid
// and so escaped byte by byte), and every byte escaped is 0x80 or above,
// since ASCII is always valid. ToUtf8 joins a surrogate pair before it
// looks at an escape, and FromUtf8 makes a high surrogate only as the
// first half of a pair.
constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t FirstEscape = EscapeBase + 0x80;
constexpr char16_t LastEscape = EscapeBase + 0xFF;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Writes `c` as one unit or a surrogate pair at `out`; returns how many.
std::size_t WriteUtf16(char16_t* out, char32_t c)
{
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 if invalid.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

// The index of the first NUL among the first `capacity` units of `s`, or
// `capacity` where there is none.
std::size_t BoundedLength(const char16_t* s, std::size_t capacity)
{
    // Four units a step: a 64-bit word holds a zero unit exactly when this
    // test is non-zero, and where the first unit is the word's lowest, its
    // lowest marked unit is the first zero (a borrow can mark a unit above
    // it, never one below); elsewhere the units of that word are looked at
    // one by one.
    constexpr std::uint64_t Ones = 0x0001000100010001u;
    constexpr std::uint64_t Highs = 0x8000800080008000u;
    const std::size_t wholeWords = capacity / 4 * 4;
    std::size_t n = 0;
    for (; n < wholeWords; n += 4) {
        std::uint64_t word = 0;
        std::memcpy(&word, s + n, sizeof word);
        const std::uint64_t zeros = (word - Ones) & ~word & Highs;
        if (zeros && std::endian::native == std::endian::little)
            return n + static_cast<std::size_t>(std::countr_zero(zeros)) / 16;
        if (zeros)
            break;
    }
    while (n < capacity && s[n] != 0)
        ++n;
    return n;
}

// WriteFromUtf8 from the first byte that is not ASCII on.
std::size_t WriteDecodedFromUtf8(std::string_view s, char16_t* out)
{
    std::size_t written = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {
            out[written++] = byte;
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(s, i, c);
        if (len == 0) {
            out[written++] = static_cast<char16_t>(EscapeBase + byte);
            ++i;
        } else {
            written += WriteUtf16(out + written, c);
            i += len;
        }
    }
    return written;
}

// Whether `units` point into the text `text` holds.
bool PointsInto(const std::u16string& text, const char16_t* units)
{
    return std::less_equal<>()(text.data(), units) && std::less<>()(units, text.data() + text.size());
}

[[gnu::noinline]] void AssignLonger(std::u16string& out, const char16_t* units, std::size_t length)
{
    out.assign(units, length);
}

} // namespace

std::u16string FromWideBounded(const WCHAR* s, std::size_t capacity)
{
    std::u16string out;
    AssignFromWideBounded(out, s, capacity);
    return out;
}

void AssignFromWideBounded(std::u16string& out, const WCHAR* s, std::size_t capacity)
{
    const auto* units = reinterpret_cast<const char16_t*>(s);
    const std::size_t length = BoundedLength(units, capacity);
    // A text no longer than the last (a listing's names are mostly alike)
    // is copied over it, in the room it has; a longer one, or one taken
    // from `out` itself, is assigned as such.
    if (length > out.size() || PointsInto(out, units)) [[unlikely]] {
        AssignLonger(out, units, length);
        return;
    }
    out.resize(length);
    std::char_traits<char16_t>::copy(out.data(), units, length);
}

std::size_t WriteFromUtf8(std::string_view s, char16_t* out)
{
    // Names are mostly ASCII: its run, unit for byte, needs no decoding.
    std::size_t i = 0;
    for (; i < s.size() && static_cast<unsigned char>(s[i]) < 0x80; ++i)
        out[i] = static_cast<char16_t>(s[i]);
    if (i == s.size())
        return i;
    return i + WriteDecodedFromUtf8(s.substr(i), out + i);
}

std::string ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (IsHighSurrogate(u) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            AppendUtf8(out, CodePointOfPair(u, s[i + 1]));
            ++i;
        } else if (u >= FirstEscape && u <= LastEscape) {
            out += static_cast<char>(u - EscapeBase);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

void AppendFromUtf8(std::u16string& out, std::string_view s)
{
    const std::size_t at = out.size();
    out.resize(at + s.size());
    out.resize(at + WriteFromUtf8(s, out.data() + at));
}

std::u16string FromUtf8(std::string_view s)
{
    std::u16string out;
    AppendFromUtf8(out, s);
    return out;
}

int CarriedHostByte(char16_t unit)
{
    if (!HostNamesAreBytes || unit < FirstEscape || unit > LastEscape)
        return -1;
    return unit - EscapeBase;
}

std::u16string Decimal(std::int64_t value) { return FromUtf8(std::to_string(value)); }

} // namespace platform
