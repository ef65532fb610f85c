/*
 * Checks HasInvalidFileNameChar from both sides: nine forbidden characters, each tried in several
 * positions, and texts that must pass although they look unusual or come close to a forbidden
 * character.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "shared/file_name_check.h"

namespace {

using shared::HasInvalidFileNameChar;

class ForbiddenCharTest : public ::testing::TestWithParam<char16_t> {};

TEST_P(ForbiddenCharTest, AloneOrInsideANameIsFound)
{
    const char16_t c = GetParam();
    // Alone, in the middle and at the end, so a check that skips the last character is caught.
    EXPECT_TRUE(HasInvalidFileNameChar(std::u16string(1, c)));
    EXPECT_TRUE(HasInvalidFileNameChar(u"velmora" + std::u16string(1, c) + u".txt"));
    EXPECT_TRUE(HasInvalidFileNameChar(u"velmora.txt" + std::u16string(1, c)));
}

INSTANTIATE_TEST_SUITE_P(EachOfTheNine, ForbiddenCharTest,
                         ::testing::Values(u'"', u'*', u'/', u':', u'<', u'>', u'?', u'\\', u'|'));

struct AllowedCase {
    const char* what;
    std::u16string text;
};

// GoogleTest finds this by its name and prints the label in place of the struct's raw bytes.
void PrintTo(const AllowedCase& c, std::ostream* os) { *os << c.what; }

class AllowedTextTest : public ::testing::TestWithParam<AllowedCase> {};

TEST_P(AllowedTextTest, IsNotFlagged) { EXPECT_FALSE(HasInvalidFileNameChar(GetParam().text)); }

// The explicit lengths keep the NUL inside "a\0b" from ending the string. U+013A has the low byte
// 0x3A, the code of ':', so a check that cut characters down to one byte would wrongly flag it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllowedTextTest,
    ::testing::Values(AllowedCase{"Empty", u""}, AllowedCase{"PlainName", u"velmora.txt"},
                      AllowedCase{"CjkOnly", u"雲海石灯"},
                      AllowedCase{"ControlCharsOnly", std::u16string(u"\t\r\n\x01\x1f", 5)},
                      AllowedCase{"NulInside", std::u16string(u"a\0b", 3)},
                      // Characters whose low byte is a forbidden code.
                      AllowedCase{"WideLookalikes", u"\u013A\u012A\u017C\u015C"},
                      AllowedCase{"FullwidthColonAndBar", u"\uFF1A\uFF5C"},
                      AllowedCase{"OtherPunctuation", u"a b.c,d;e=f+g[h]i{j}k'l!m#n$o%p&q(r)s@t~u"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

} // namespace
