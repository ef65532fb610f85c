#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "shared/shown_text.h"

namespace {

using shared::ShownText;

// Names a user could take for one another, each with what it shows.
struct LookAlikeCase {
    const char* what;
    std::u16string name;
    std::u16string shown;
    std::u16string lookAlike; // drawn the same before, shown otherwise now
};

void PrintTo(const LookAlikeCase& c, std::ostream* os) { *os << c.what; }

class LookAlikeTest : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(LookAlikeTest, IsShownApartFromTheNameItLooksLike)
{
    EXPECT_EQ(ShownText(GetParam().name), GetParam().shown);
    EXPECT_NE(ShownText(GetParam().name), ShownText(GetParam().lookAlike));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LookAlikeTest,
    ::testing::Values(
        LookAlikeCase{"zero-width space", u"ab\u200B", u"ab<U+200B>", u"ab"},
        LookAlikeCase{"override", u"photo\u202Egpj.exe", u"photo<U+202E>gpj.exe", u"photoexe.jpg"},
        LookAlikeCase{"the escape typed", u"a<U+200B>", u"a<U+003C>U+200B>", u"a\u200B"},
        LookAlikeCase{"a byte typed", u"a<xFF>", u"a<U+003C>xFF>", u"a\xDCFF"},
        LookAlikeCase{"backslash and n", u"a\\n", u"a\\n", u"a\n"},
        LookAlikeCase{"replacement characters", u"\uFFFD\uFFFD", u"\uFFFD\uFFFD", u"\xDCFF\xDCFE"},
        LookAlikeCase{"escape of a lone surrogate", u"\xDC00", u"<U+DC00>", u"<U+DC00>"},
        LookAlikeCase{"tag character", u"a\U000E0041", u"a<U+E0041>", u"a"},
        LookAlikeCase{"plain", u"velmora.txt:ZZZ:$DATA", u"velmora.txt:ZZZ:$DATA", u"velmora.txt:ZZZ:$DATA "},
        LookAlikeCase{"visible non-BMP and CJK", u"\U0001F600\u96F2", u"\U0001F600\u96F2", u"\U0001F600"},
        // U+1F3FF is U+D83C U+DFFF, the last low surrogate.
        LookAlikeCase{"skin tone modifier", u"\U0001F44D\U0001F3FF", u"\U0001F44D\U0001F3FF", u"\U0001F44D"},
        LookAlikeCase{"DEL first", u"\u007Fab", u"<U+007F>ab", u"ab"},
        LookAlikeCase{"DEL between letters", u"a\u007Fb", u"a<U+007F>b", u"ab"},
        LookAlikeCase{"Hangul filler", u"a\u3164b", u"a<U+3164>b", u"a b"}),
    [](const auto& testInfo) {
        std::string name = testInfo.param.what;
        for (char& c : name)
            if (c == ' ' || c == '-')
                c = '_';
        return name;
    });

// Where host names are bytes, a byte that is not text shows as that byte;
// on Windows the same unit is a lone surrogate.
TEST(ShownTextTest, AByteOfAHostNameThatIsNotTextShowsAsThatByte)
{
    const std::u16string name = platform::FromUtf8("\xFF\xFE" "a\x80");
    if (platform::HostNamesAreBytes)
        EXPECT_EQ(ShownText(name), u"<xFF><xFE>a<x80>");
    else
        EXPECT_EQ(ShownText(name), u"<U+DCFF><U+DCFE>a<U+DC80>");
}

} // namespace
