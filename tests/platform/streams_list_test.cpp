/*
 * Checks that ParseStreamsList cuts a NUL-separated list into its names, one case per list, with
 * empty parts giving no name.
 */
#include "platform/posix/volumes/streams_list.h"

#include <gtest/gtest.h>

using platform::posix::ParseStreamsList;

namespace {

struct ListCase {
    std::string value;
    std::vector<std::string> names;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.names.size() << " names"; }

class ParseStreamsListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ParseStreamsListTest, SplitsAtNulBytes)
{
    EXPECT_EQ(ParseStreamsList(GetParam().value), GetParam().names);
}

using namespace std::string_literals;

// The s suffix keeps a literal's whole length, where a plain one would end at its first NUL:
// "a\0\0b\0"s holds five bytes and gives a and b.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStreamsListTest,
    testing::Values(ListCase{"", {}},
                    ListCase{"ZZZ", {"ZZZ"}},
                    ListCase{"aaa\0big\0binary\0ZZZ"s, {"aaa", "big", "binary", "ZZZ"}},
                    ListCase{"\xE9\x9B\xB2\xE6\xB5\xB7\0x"s, {"\xE9\x9B\xB2\xE6\xB5\xB7", "x"}},
                    ListCase{"a\0\0b\0"s, {"a", "b"}},
                    ListCase{"\0"s, {}},
                    ListCase{"with space\0semi;colon"s, {"with space", "semi;colon"}}));

} // namespace
