// platform/wide.h comes with the API header it builds on.
#include "platform/win32.h"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

// One row drives both directions, so each text must survive the round trip, malformed bytes
// included.
TEST_P(Utf8Test, ConvertsBothWays)
{
    EXPECT_EQ(platform::FromUtf8(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(platform::ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Test,
    testing::Values(Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "velmora.txt:ZZZ", u"velmora.txt:ZZZ"},
                    Utf8Case{"two bytes", "caf\xc3\xa9", u"caf\u00e9"},
                    Utf8Case{"cjk", "\xe9\x9b\xb2\xe6\xb5\xb7\xe7\x9f\xb3\xe7\x81\xaf", u"\u96f2\u6d77\u77f3\u706f"},
                    Utf8Case{"surrogate pair", "\xf0\x9f\x98\x80", u"\U0001F600"},
                    // Bytes that are not UTF-8 travel as U+DC80..U+DCFF.
                    Utf8Case{"stray byte", "a\xff" "b", u"a\xdcff" "b"},
                    Utf8Case{"cut sequence", "\xe9\x9b", u"\xdce9\xdc9b"},
                    Utf8Case{"overlong", "\xc0\xaf", u"\xdcc0\xdcaf"},
                    // An ASCII run, then other characters and ASCII again.
                    Utf8Case{"ascii run, then more", "stream\xc3\xa9s\xffx", u"stream\u00e9s\xdcffx"},
                    Utf8Case{"escape first", "\x80" "abc", u"\xdc80" "abc"},
                    // A sequence right after an ASCII run: whole, or cut by the text's end.
                    Utf8Case{"ascii run, then a pair", "ab\xf0\x9f\x98\x80", u"ab\U0001F600"},
                    Utf8Case{"ascii run, then a cut sequence", "ab\xe9\x9b", u"ab\xdce9\xdc9b"},
                    Utf8Case{"ascii run, then 0x80", "abcdefghi\x80", u"abcdefghi\xdc80"}));

TEST(AppendFromUtf8Test, KeepsWhatTheTextHeld)
{
    std::u16string text = u":";
    platform::AppendFromUtf8(text, "name");
    platform::AppendFromUtf8(text, "\xc3\xa9\xfe");
    platform::AppendFromUtf8(text, "");
    EXPECT_EQ(text, u":name\u00e9\xdcfe");
}

TEST(FromWideBoundedTest, FindsTheFirstNulAtEveryPlaceAmongAnyUnits)
{
    // Units with their high bit set, or one bit only, beside the NUL: a
    // scan several units at a time must neither miss it nor see one that
    // is not there.
    constexpr char16_t Units[] = {u'a', 0x8000, 0xFFFF, 0x0100, 0x0001, 0xDC80, 0x00FF, 0x7FFF, u'z', 0xD800};
    constexpr std::size_t Count = std::size(Units);
    for (std::size_t capacity = 0; capacity <= Count; ++capacity)
        for (std::size_t nul = 0; nul <= capacity; ++nul) {
            WCHAR text[Count + 1] = {};
            std::copy_n(Units, Count, text);
            if (nul < capacity)
                text[nul] = 0;
            EXPECT_EQ(platform::FromWideBounded(text, capacity), std::u16string(Units, nul))
                << "capacity " << capacity << ", NUL at " << nul;
        }
}

TEST(FromWideBoundedTest, FindsTheNulBeforeUnitsABorrowFromItMarks)
{
    // 0x0001 just above a NUL, in the same word or the next, looks like a
    // NUL to a scan of words once the NUL's borrow reaches it.
    for (std::size_t nul = 0; nul < 8; ++nul) {
        WCHAR text[12];
        std::fill(std::begin(text), std::end(text), WCHAR{1});
        std::fill_n(text, nul, WCHAR{'x'});
        text[nul] = 0;
        EXPECT_EQ(platform::FromWideBounded(text, std::size(text)), std::u16string(nul, u'x')) << "NUL at " << nul;
    }
}

TEST(AssignFromWideBoundedTest, ReplacesALongerText)
{
    std::u16string name = u":a longer name held before:$DATA";
    const WCHAR text[6] = {':', 's', ':', 0, 'x', 'y'};
    platform::AssignFromWideBounded(name, text, 6);
    EXPECT_EQ(name, u":s:");
    platform::AssignFromWideBounded(name, text + 4, 2);
    EXPECT_EQ(name, u"xy");
}

TEST(AssignFromWideBoundedTest, EachTextReplacesTheLastWhateverTheirLengths)
{
    // Shorter, as long, longer and empty in turn, into one string.
    const WCHAR texts[][12] = {{':', 'l', 'o', 'n', 'g', 'e', 'r', ':', '$', 0},
                               {':', 'a', 0, 'z'},
                               {':', 'b', 0},
                               {':', 'l', 'o', 'n', 'g', 'e', 's', 't', ' ', 'o', 'n', 'e'},
                               {0, 'x'}};
    const std::u16string expected[] = {u":longer:$", u":a", u":b", u":longest one", u""};
    std::u16string name = u"held before";
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        platform::AssignFromWideBounded(name, texts[i], std::size(texts[i]));
        EXPECT_EQ(name, expected[i]) << "text " << i;
    }
}

TEST(AssignFromWideBoundedTest, TakesTextFromTheStringItself)
{
    std::u16string name = u"abcdefgh";
    platform::AssignFromWideBounded(name, platform::Wide(name.data() + 2), 3);
    EXPECT_EQ(name, u"cde");
    name = u"abcdefgh";
    platform::AssignFromWideBounded(name, platform::Wide(name.data() + 1), 16);
    EXPECT_EQ(name, u"bcdefgh");
}

TEST(FromWideBoundedTest, StopsAtTheFirstNul)
{
    // The capacity of 8 covers the 'c' and 'd' after the NUL, yet they must not show up.
    const WCHAR text[8] = {'a', 'b', 0, 'c', 'd', 0, 0, 0};
    EXPECT_EQ(platform::FromWideBounded(text, 8), u"ab");
}

TEST(FromWideBoundedTest, TakesTheWholeCapacityWhenThereIsNoNul)
{
    // Without a NUL only the capacity ends the text.
    const WCHAR text[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(platform::FromWideBounded(text, 3), u"abc");
    EXPECT_EQ(platform::FromWideBounded(text, 4), u"abcd");
}

TEST(WideTest, PassesTheSameUnitsToTheApi)
{
    const std::u16string text = u"x:\u96f2";
    const WCHAR* wide = platform::Wide(text);
    EXPECT_EQ(platform::FromWide(wide), text);
    EXPECT_EQ(platform::FromWide(nullptr), u"");
}

} // namespace
