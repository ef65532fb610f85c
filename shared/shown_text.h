// Names as the windows show them: every character that cannot be seen
// made visible, so that two different names never look the same.
#pragma once

#include <string>
#include <string_view>

namespace shared {

// `text` with each character that is invisible, a control or changes the
// direction or the line of what follows written as an escape: "<U+202E>"
// (four to six hexadecimal digits) for such a character or a lone
// surrogate, "<xFF>" for a byte of a host name that is not text. A "<" of
// the text itself is written "<U+003C>", so every "<" shown begins an
// escape and no text can look like another's escape. Everything else is
// shown as it is.
std::u16string ShownText(std::u16string_view text);

// `text` without the characters ShownText writes as escapes of code
// points (controls, invisible and direction characters, lone surrogates);
// "<" and the bytes of host names that are not text stay.
std::u16string WithoutUnseen(std::u16string_view text);

} // namespace shared
