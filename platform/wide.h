// UTF-16 text between the program (std::u16string) and the API (WCHAR).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The path delimiter of the host: '\' on Windows, '/' elsewhere.
extern const char16_t PathDelim;
// The characters after which a path's file-name part begins: the path
// delimiter and, on Windows, the drive colon.
extern const std::u16string_view FileNameDelims;

inline const WCHAR* Wide(const std::u16string& s)
{
    return reinterpret_cast<const WCHAR*>(s.c_str());
}

inline WCHAR* Wide(char16_t* s) { return reinterpret_cast<WCHAR*>(s); }

inline std::u16string FromWide(const WCHAR* s)
{
    return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

// Text of a fixed WCHAR array up to its first NUL, at most `capacity` units.
std::u16string FromWideBounded(const WCHAR* s, std::size_t capacity);
// The same text into `out`, whose room is kept for the next.
void AssignFromWideBounded(std::u16string& out, const WCHAR* s, std::size_t capacity);

// The halves of a UTF-16 surrogate pair.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The character a surrogate pair stands for.
constexpr char32_t CodePointOfPair(char16_t high, char16_t low)
{
    return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

// Host text and program text. A host name need not be valid UTF-8: each
// byte that is not part of a valid sequence is carried as a lone surrogate
// of its own and turned back into that byte, so every host name survives
// FromUtf8 and ToUtf8 unchanged.
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
// FromUtf8 appended to `out`.
void AppendFromUtf8(std::u16string& out, std::string_view s);
// FromUtf8 written at `out`, which must have room for s.size() units (never
// too few: a sequence of two to four bytes makes one unit or two, a byte
// carried as a surrogate one); returns how many units it wrote.
std::size_t WriteFromUtf8(std::string_view s, char16_t* out);

// Whether the host's names are bytes (POSIX) rather than UTF-16 (Windows).
extern const bool HostNamesAreBytes;
// The host byte that `unit` carries: 0x80..0xFF where host names are bytes
// and `unit` is the lone surrogate FromUtf8 made of it; -1 otherwise.
int CarriedHostByte(char16_t unit);

// A number as decimal text.
std::u16string Decimal(std::int64_t value);

} // namespace platform
