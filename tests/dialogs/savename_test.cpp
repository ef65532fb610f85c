/*
 * Feeds stream display names to ProposedSaveName and compares the proposed file names. The cases
 * show the order of the work: the first :$DATA is removed, the next colon becomes a dot, and
 * characters a file name may not hold are dropped.
 */
#include <gtest/gtest.h>

#include "dialogs/savename.h"
#include "platform/win32.h"

namespace {

struct NameCase {
    std::u16string DisplayName;
    std::u16string Proposal;
};

class ProposedSaveNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProposedSaveNameTest, DerivesAFileNameFromTheDisplayName)
{
    // Both sides are converted to UTF-8 so that a failure prints readable text.
    EXPECT_EQ(platform::ToUtf8(dialogs::ProposedSaveName(GetParam().DisplayName)),
              platform::ToUtf8(GetParam().Proposal));
}

// For a:b:$DATA:$DATA, removing the first type leaves a:b:$DATA; its first colon turns into a dot
// and the second disappears, giving a.b$DATA.
INSTANTIATE_TEST_SUITE_P(
    Names, ProposedSaveNameTest,
    ::testing::Values(NameCase{u"velmora.txt:ZZZ:$DATA", u"velmora.txt.ZZZ"},
                      NameCase{u"velmora.txt:binary:$DATA", u"velmora.txt.binary"},
                      NameCase{u"velmora.txt:雲海石灯:$DATA", u"velmora.txt.雲海石灯"},
                      NameCase{u"velmora:ADS on Folder:$DATA", u"velmora.ADS on Folder"},
                      // Only the first ":$DATA" goes; later colons are dropped.
                      NameCase{u"a:b:$DATA:$DATA", u"a.b$DATA"},
                      // The type is matched case-sensitively.
                      NameCase{u"a:b:$data", u"a.b$data"},
                      NameCase{u"a:x*y?z<\"|>\\/:$DATA", u"a.xyz"},
                      // A drive root's stream has no file-name part.
                      NameCase{u":ZZZ:$DATA", u".ZZZ"},
                      NameCase{u"plain.txt", u"plain.txt"}, NameCase{u"", u""}));

} // namespace
