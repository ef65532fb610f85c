// The test data set: a file and a folder in the current directory that
// carry alternate streams of several kinds, so that the listing and the
// export can be tried at once.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The test file and the test folder, in the current directory.
constexpr std::u16string_view TestFileName = u"velmora.txt";
constexpr std::u16string_view TestFolderName = u"velmora";

// Writes the set in order, each stream created anew (or truncated) without
// sharing and closed at once. A stream that cannot be created raises
// runtime::EFCreateError and the rest is not written.
void WriteTestDataSet();

// The bytes of a text as written: UTF-16 little-endian, beginning with the
// byte-order mark, nothing else.
std::string TestTextBytes(const std::u16string& text);

} // namespace app
