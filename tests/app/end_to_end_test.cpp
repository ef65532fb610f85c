// The whole road on the NTFS volume: the button writes the test data, a
// drop lists it, and every alternate stream is saved through the dialogs.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/test_driver.h"
#include "streams/ADSUtils.h"
#include "tests/support/wine.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_data_bytes.h"
#include "tests/support/test_volume.h"
#include "tests/support/stream_binding.h"

namespace {

namespace fs = std::filesystem;
namespace td = forms::testdriver;
using testsupport::Get;
using testsupport::ReadBytes;
using Texts = std::vector<std::u16string>;

using testsupport::BomLe;
using testsupport::InDirectory;

forms::TListBox& List(const app::TADSForm& form) { return Get<forms::TListBox>(form, u"ADSLBox"); }
Texts Rows(const app::TADSForm& form) { return td::Rows(List(form)); }

// Holds the form that both test groups drive. bound_ is declared before form_, so it is
// constructed first, destroyed last and spans the form's whole life.
class MakeButtonTest : public ::testing::Test {
protected:
    void PressMake() { td::Click(Get<forms::TButton>(form_, u"MakeBtn")); }
    void UseFindStreamFunctions(bool use) { testsupport::SetChecked(Get<forms::TCheckBox>(form_, u"UseAPICBox"), use); }

    testsupport::StreamFunctionsBound bound_;
    app::TADSForm form_;
};

TEST_F(MakeButtonTest, WritesTheTestDataIntoTheCurrentDirectoryAndAgainTheSame)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    InDirectory here(dir.path());
    // The second press runs over the data of the first, so each stream is checked once as newly
    // created and once as rewritten.
    for (int press = 0; press < 2; ++press) {
        PressMake();
        EXPECT_EQ(td::StatusText(Get<forms::TStatusBar>(form_, u"StsBar")),
                  u"ok! – test data written: velmora.txt, velmora");
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), BomLe("ABCDEFG"));
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:ZZZ"), BomLe(std::string(17, 'Z')));
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:binary"), testsupport::BinaryStreamBytes());
        EXPECT_EQ(ReadBytes(testsupport::StreamPath(dir.path() / "velmora.txt", "雲海石灯")), testsupport::HaikuStreamBytes());
        EXPECT_EQ(ReadBytes(dir.path() / "velmora:ADS on Folder"), BomLe("ADS on Folder Data"));
    }
    EXPECT_EQ(fs::current_path(), dir.path());
}

TEST_F(MakeButtonTest, WithoutNamedStreamsReportsTheFirstStreamThatCannotBeCreated)
{
    SKIP_UNDER_WINE("on a file system without named streams Wine creates a plain file whose name holds the colon");
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    InDirectory here(dir.path());
    std::u16string shown;
    // Registered before the press, because the message box opens during it; the text lands in
    // shown and is compared afterwards.
    td::WhenMessageBox(&shown);
    form_.Show();
    PressMake();
    EXPECT_EQ(platform::ToUtf8(shown), "Cannot create file \"" + (dir.path() / "velmora.txt:ZZZ").string() +
                                       "\". The filename, directory name, or volume label syntax is incorrect");
    EXPECT_EQ(td::StatusText(Get<forms::TStatusBar>(form_, u"StsBar")), u"err: " + shown);
    // The unnamed stream is written before the failing one and stays; the folder comes later in
    // the sequence and is not reached.
    EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), BomLe("ABCDEFG"));
    EXPECT_FALSE(fs::exists(dir.path() / "velmora"));
    EXPECT_TRUE(td::IsVisible(form_));
}

TEST_F(MakeButtonTest, TheWrittenDataListsAsExpectedUnderBothStrategies)
{
    REQUIRE_NTFS();
    SKIP_UNDER_WINE(WINE_STREAM_STUBS);
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    InDirectory here(dir.path());
    PressMake();
    for (const bool useApi : {true, false}) {
        UseFindStreamFunctions(useApi);
        ASSERT_TRUE(td::Drop(form_, {dir.u16("velmora.txt")}));
        // Each text size is a two-byte mark plus two bytes a character: ABCDEFG gives 2 + 7 * 2 =
        // 16, the seventeen Z give 2 + 17 * 2 = 36. The comparison is exact, so the order of the
        // rows counts too.
        EXPECT_EQ(Rows(form_), (Texts{u"name=<::$DATA>, size=16", u"name=<:binary:$DATA>, size=1000000",
                                      u"name=<:ZZZ:$DATA>, size=36", u"name=<:雲海石灯:$DATA>, size=22"}))
            << "find-stream functions: " << useApi;
        ASSERT_TRUE(td::Drop(form_, {dir.u16("velmora")}));
        // The second drop replaces the rows of the first. A folder has no unnamed stream, so only
        // the named one is listed, with 2 + 18 * 2 = 38 bytes.
        EXPECT_EQ(Rows(form_), (Texts{u"name=<:ADS on Folder:$DATA>, size=38"})) << useApi;
        EXPECT_EQ(td::StatusText(Get<forms::TStatusBar>(form_, u"StsBar")), u"ok!");
    }
}

// ---- The whole road: button, drop, and every alternate stream saved ------

class EndToEndTest : public MakeButtonTest, public ::testing::WithParamInterface<bool> {
protected:
    // The target folder must exist before a save dialog is pointed at it. The parameter sets the
    // check box before any drop, so the whole test lists through one strategy.
    void SetUp() override
    {
        MakeButtonTest::SetUp();
        REQUIRE_NTFS();
        SKIP_UNDER_WINE(WINE_STREAM_STUBS);
        fs::create_directory(out_);
        form_.Show();
        UseFindStreamFunctions(GetParam());
    }

    // Double-clicks the row of `stream`, saves it into out_ under the name
    // the dialog proposes, acknowledges the finished copy; returns the
    // proposed name.
    std::string SaveRow(const std::u16string& stream)
    {
        // The index in StreamNames serves as the row number, so both lists must run in step. A
        // missing name yields names.size(), which the check below reports when the lists are
        // equally long. That check is non-fatal because gtest's fatal assertions need a void
        // function.
        const auto& names = form_.StreamNames();
        const int row = static_cast<int>(std::find(names.begin(), names.end(), stream) - names.begin());
        EXPECT_LT(row, static_cast<int>(Rows(form_).size()));
        std::u16string proposed;
        bool finished = false;
        // Both handlers are set up before the double click, because the dialogs run modally during
        // it. They fill the locals by reference, which are read after DoubleClickRow returns.
        testsupport::WhenModalIs(
            [](forms::TForm& modal) { return dynamic_cast<dialogs::TSaveForm*>(&modal) != nullptr; },
            [&](forms::TForm& save) {
                proposed = td::Caption(Get<forms::TEdit>(save, u"NameEd"));
                // Only the folder is replaced; the proposed name stays in its edit, so the file
                // lands in out_ under that name.
                Get<forms::TEdit>(save, u"FolderEd").SetText(testsupport::U16(out_));
                td::Click(Get<forms::TButton>(save, u"SaveBtn"));
            });
        // The progress dialog matches only once its button reads &Ok, so the click acknowledges a
        // finished copy instead of interrupting a running one.
        testsupport::WhenModalIs(
            [](forms::TForm& modal) {
                return dynamic_cast<dialogs::TSaveProgForm*>(&modal) &&
                       td::Caption(Get<forms::TButton>(modal, u"CancelBtn")) == u"&Ok";
            },
            [&](forms::TForm& progress) {
                finished = td::Position(Get<forms::TProgressBar>(progress, u"ProgBar")) == 100;
                td::Click(Get<forms::TButton>(progress, u"CancelBtn"));
            });
        td::DoubleClickRow(List(form_), row);
        EXPECT_TRUE(finished) << "the copy of " << platform::ToUtf8(proposed) << " did not finish at 100";
        return platform::ToUtf8(proposed);
    }

    // out_ is built from dir_, so dir_ must stay declared first.
    testsupport::ScratchDir dir_{testsupport::NtfsTestParent()};
    const fs::path out_ = dir_.path() / "saved";
};

TEST_P(EndToEndTest, EveryStreamOfTheTestDataIsSavedByteForByte)
{
    InDirectory here(dir_.path());
    PressMake();
    const fs::path file = dir_.path() / "velmora.txt";

    ASSERT_TRUE(td::Drop(form_, {dir_.u16("velmora.txt")}));
    ASSERT_EQ(Rows(form_), (Texts{u"name=<::$DATA>, size=16", u"name=<:binary:$DATA>, size=1000000",
                                  u"name=<:ZZZ:$DATA>, size=36", u"name=<:雲海石灯:$DATA>, size=22"}));
    // One stream to save: its name as the list holds it, the file name the dialog should propose,
    // the name that opens it on the volume, and its bytes. For :ZZZ:$DATA the proposal drops the
    // type and turns the colon into a dot, giving velmora.txt.ZZZ.
    struct Saved {
        std::u16string stream;
        std::string proposal;
        std::string ntfsName;
        std::string expected;
    };
    const Saved saves[] = {
        {u":ZZZ:$DATA", "velmora.txt.ZZZ", "velmora.txt:ZZZ", BomLe(std::string(17, 'Z'))},
        {u":binary:$DATA", "velmora.txt.binary", "velmora.txt:binary", testsupport::BinaryStreamBytes()},
        {u":雲海石灯:$DATA", "velmora.txt.雲海石灯", "velmora.txt:雲海石灯", testsupport::HaikuStreamBytes()},
    };
    for (const Saved& save : saves) {
        EXPECT_EQ(SaveRow(save.stream), save.proposal);
        const std::string written = ReadBytes(out_ / save.proposal);
        // The first comparison ties the file to the fixed expectation, the second to what the
        // volume returns, so a wrong write and a wrong copy can be told apart. Comparing with ==
        // keeps a mismatch from printing a million bytes.
        EXPECT_TRUE(written == save.expected) << save.proposal << ": the saved bytes differ from the expected ones";
        EXPECT_TRUE(written == ReadBytes(dir_.path() / save.ntfsName))
            << save.proposal << ": the saved bytes differ from what the volume holds";
    }

    ASSERT_TRUE(td::Drop(form_, {dir_.u16("velmora")}));
    ASSERT_EQ(Rows(form_), (Texts{u"name=<:ADS on Folder:$DATA>, size=38"}));
    EXPECT_EQ(SaveRow(u":ADS on Folder:$DATA"), "velmora.ADS on Folder");
    EXPECT_EQ(ReadBytes(out_ / "velmora.ADS on Folder"), BomLe("ADS on Folder Data"));
    EXPECT_EQ(ReadBytes(out_ / "velmora.ADS on Folder"), ReadBytes(dir_.path() / "velmora:ADS on Folder"));
}

// Runs the test once per strategy: true ticks UseAPICBox and ends the test's name in
// FindStreamApi, false clears it and ends the name in BackupWalk.
INSTANTIATE_TEST_SUITE_P(Strategies, EndToEndTest, ::testing::Values(true, false),
                         [](const auto& testCase) { return testCase.param ? "FindStreamApi" : "BackupWalk"; });

} // namespace
