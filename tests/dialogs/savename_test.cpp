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
    EXPECT_EQ(dialogs::ProposedSaveName(GetParam().DisplayName), GetParam().Proposal);
}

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
                      NameCase{u"plain.txt", u"plain.txt"}, NameCase{u"", u""},
                      // What cannot be seen is left out, so the name shown is
                      // the name created: an override cannot turn ".exe" into
                      // a ".jpg" on screen, nor an invisible character make two
                      // names look alike.
                      NameCase{u"f.txt:photo\u202Egpj.exe:$DATA", u"f.txt.photogpj.exe"},
                      NameCase{u"f.txt:a\u200Bb\u200D\u2060c\uFEFF\u00AD:$DATA", u"f.txt.abc"},
                      NameCase{u"f.txt:\u2066x\u2069\u200E\u061C:$DATA", u"f.txt.x"},
                      // Controls, which Windows refuses in file names.
                      NameCase{u"f.txt:\x01" u"a\x1b[1m\nb\t\x7F\x85:$DATA", u"f.txt.a[1mb"},
                      // Tags and variation selectors outside the BMP, and a lone
                      // surrogate, which no name field shows as itself.
                      NameCase{u"f.txt:\U000E0041x\U000E007F\U000E0100:$DATA", u"f.txt.x"},
                      NameCase{u"f.txt:a\xD800" u"b:$DATA", u"f.txt.ab"},
                      // Letters stay, also those that look like others, and
                      // characters outside the BMP.
                      NameCase{u"f.txt:\u0430\U0001F600:$DATA", u"f.txt.\u0430\U0001F600"}));

// A byte of a Linux name that is not UTF-8 is part of the name, not an
// unseen character: the proposal keeps it.
TEST(ProposedSaveNameTest, KeepsTheBytesOfHostNamesThatAreNotText)
{
    const std::u16string name = platform::FromUtf8("f.txt:\xFFz:$DATA");
    if (platform::CarriedHostByte(name[6]) < 0)
        GTEST_SKIP() << "host names are not bytes here";
    EXPECT_EQ(platform::ToUtf8(dialogs::ProposedSaveName(name)), "f.txt.\xFFz");
}

} // namespace
