/*
 * Runs the save dialog modally on a named stream of an NTFS file and checks its bar, button
 * caption, modal result and the bytes that reach the target. ShowModal blocks, so a test first
 * arranges what will happen inside the modal loop, either a WhenModalIs reaction that waits for a
 * state or a ProbedProgForm probe that watches the running copy. These callbacks store what they
 * see in locals or fixture members, and the assertions follow once the dialog has closed. The
 * failure fixtures build on the plain one and add a captured message box. The last tests look at
 * layout, focus order and placement.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/saveprogf.h"
#include "platform/forms/test_driver.h"
#include "platform/runtime/filestream.h"
#include "tests/dialogs/export_fixtures.h"
#include "tests/support/wine.h"
#include "tests/support/form_checks.h"
#include "tests/support/forms_support.h"
#include "tests/support/owner_form.h"
#include "tests/support/probed_progress.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
namespace td = forms::testdriver;
using dialogs::TSaveProgForm;
using testsupport::Get;
using testsupport::ProbedProgForm;
using exporttest::BlockPattern;
using exporttest::IsPrefix;
using exporttest::SameBytes;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::U16;
using testsupport::WriteBytes;

namespace {

// The button keeps the name CancelBtn whatever its caption; "&Cancel", "&Ok" and "&Close" tell the
// running, finished and failed states apart.
forms::TButton& CancelBtn(const forms::TForm& form) { return Get<forms::TButton>(form, u"CancelBtn"); }
int Bar(const forms::TForm& form) { return td::Position(Get<forms::TProgressBar>(form, u"ProgBar")); }

// A probe that acts once, when the bar first shows 10 % or more.
std::function<bool(ProbedProgForm&)> AtTenPercent(std::function<void(forms::TForm&)> act)
{
    // `act` is captured by value because the probe runs long after this function has returned.
    // Returning true keeps the probe going, false ends it. For 1000000 bytes in chunks of 4096 the
    // bar first shows 10 at chunk 25 (102400 bytes); chunk 24 still gives 9.
    return [act](ProbedProgForm& shown) {
        if (Bar(shown) < 10)
            return true;
        act(shown);
        return false;
    };
}

// A form on a stream of the volume: "carrier.txt:data" holding `bytes`,
// saved as "saved.bin" beside it.
class SaveProgFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source is a named stream, which needs NTFS, so the check comes before the scratch
        // directory is made.
        REQUIRE_NTFS();
        dir = std::make_unique<ScratchDir>(testsupport::NtfsTestParent());
        carrier = dir->path() / "carrier.txt";
        source = dir->path() / "carrier.txt:data";
        target = dir->path() / "saved.bin";
    }

    void MakeSource(const std::string& bytes)
    {
        // The main stream gets other bytes than "data", so a copy that read the file instead of
        // its stream would fail the byte comparison.
        WriteBytes(carrier, "main");
        WriteBytes(source, bytes);
    }

    // Sets up `form` for `size` bytes and shows it modally.
    int Run(TSaveProgForm& form, std::int64_t size)
    {
        // The paths are read here, not in SetUp, so a test may still point `target` elsewhere
        // before calling Run. Reactions must be in place by then, as ShowModal returns only when
        // the dialog closes.
        form.Setup(U16(source), U16(target), size);
        return form.ShowModal();
    }

    // True only after a successful copy. A failed one ends with "&Close", so this serves both as a
    // condition to wait for and as a check that success was not claimed.
    static bool Finished(const forms::TForm& form) { return td::Caption(CancelBtn(form)) == u"&Ok"; }

    // Presses the button once the copy has ended, keeping what was shown.
    void AcknowledgeWhenFinished()
    {
        // The bar is read before the click, while the dialog is still open.
        testsupport::WhenModalIs(Finished, [&](forms::TForm& form) {
            barAtEnd = Bar(form);
            td::Click(CancelBtn(form));
        });
    }

    std::unique_ptr<ScratchDir> dir;
    fs::path carrier, source, target;
    // -1 is no position of the bar, so a reaction that did not run shows up in the comparison.
    int barAtEnd = -1;
};

// Bar is the position expected at the end: 100 once a byte was copied, 0 for an empty stream,
// which has no chunk to show.
struct CompleteCase {
    std::size_t Size;
    int Bar;
};

class SaveProgFormCompleteTest : public SaveProgFormTest,
                                 public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(SaveProgFormCompleteTest, CopiesEveryByteThenOkClosesWithOne)
{
    // 1000000 bytes are 244 full chunks and one of 576, 36 bytes are a single short chunk, and 0
    // bytes are none, so both the short last chunk and the empty copy are covered.
    const std::string bytes = BlockPattern(GetParam().Size);
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    AcknowledgeWhenFinished();

    EXPECT_EQ(Run(form, static_cast<std::int64_t>(bytes.size())), forms::mrOk);
    EXPECT_EQ(barAtEnd, GetParam().Bar);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
}

// A stream of 0 bytes gives an empty file at once, the bar staying at 0.
INSTANTIATE_TEST_SUITE_P(Sizes, SaveProgFormCompleteTest,
                         ::testing::Values(CompleteCase{1000000, 100}, CompleteCase{36, 100},
                                           CompleteCase{0, 0}));

// The finished copy's "&Ok" has the focus; Enter or Space presses it.
class SaveProgFormKeyTest : public SaveProgFormTest, public ::testing::WithParamInterface<td::TKey> {};

TEST_P(SaveProgFormKeyTest, TheFocusedOkIsPressedByTheKey)
{
    MakeSource(std::string(5000, 'k'));
    TSaveProgForm form(nullptr);
    std::u16string focused;
    // Focus is noted before the key is pressed. Should the key leave ModalResult at mrNone, the
    // close box ends the modal loop, so the test does not wait on a dialog nobody closes.
    testsupport::WhenModalIs(Finished, [&](forms::TForm& shown) {
        focused = td::Focused(shown);
        td::Press(shown, GetParam());
        if (shown.ModalResult() == forms::mrNone)
            td::CloseBox(shown);
    });
    EXPECT_EQ(Run(form, 5000), forms::mrOk);
    EXPECT_EQ(focused, u"CancelBtn");
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveProgFormKeyTest, ::testing::Values(td::TKey::Enter, td::TKey::Space),
                         [](const auto& testCase) {
                             return std::string(testCase.param == td::TKey::Enter ? "Enter" : "Space");
                         });

TEST_F(SaveProgFormTest, LargeStreamShowsOneAfterItsFirstChunk)
{
    WriteBytes(carrier, "main");
    WriteBytes(source, "");
    // Extending the empty stream gives it its length without the test writing 100000000 bytes. One
    // chunk of that is about 0.004 %, which would truncate to 0; the bar is expected to show 1
    // instead.
    fs::resize_file(source, 100000000);
    int firstShown = -1;
    std::uintmax_t writtenThen = 0;
    ProbedProgForm form([&](ProbedProgForm& shown) {
        if (Bar(shown) == 0)
            return true;
        firstShown = Bar(shown);
        writtenThen = fs::file_size(target);
        td::Click(CancelBtn(shown));
        return false;
    });

    EXPECT_EQ(Run(form, 100000000), forms::mrCancel);
    EXPECT_EQ(firstShown, 1);
    // The bar shows the first chunk the destination took; while the window
    // looks, the copy's own thread may be ahead by at most its lead.
    EXPECT_GE(writtenThen, 4096u);
    // One chunk is shown and still being looked at, so the thread may have finished
    // CopyChunksAhead chunks in total, not one more.
    EXPECT_LE(writtenThen, static_cast<std::uintmax_t>(dialogs::CopyChunksAhead) * 4096);
}

TEST_F(SaveProgFormTest, CancelDuringTheCopyClosesWithTwoAndKeepsThePartialFile)
{
    // Longer than the copy's thread may run ahead of the bar.
    const std::string bytes = BlockPattern(8 * 1024 * 1024);
    MakeSource(bytes);
    // 8 MiB are 2048 chunks, and the bar reaches 10 at chunk 205, or 839680 bytes. That is just
    // above the tenth of the size, 838860, which the kept file must hold at least.
    ProbedProgForm form(AtTenPercent([](forms::TForm& shown) { td::Click(CancelBtn(shown)); }));

    EXPECT_EQ(Run(form, static_cast<std::int64_t>(bytes.size())), forms::mrCancel);
    const std::string kept = ReadBytes(target);
    // The bar never shows more than the destination took.
    EXPECT_GE(kept.size(), bytes.size() / 10);
    EXPECT_LT(kept.size(), bytes.size());
    // Cancel takes effect between chunks, so the partial file ends on a chunk boundary.
    EXPECT_EQ(kept.size() % 4096, 0u);
    EXPECT_TRUE(IsPrefix(kept, bytes));
}

TEST_F(SaveProgFormTest, CloseBoxDuringTheCopyTakesEffectAfterIt)
{
    const std::string bytes = BlockPattern(1000000);
    MakeSource(bytes);
    // The probe acts once and no reaction waits for the end, so the dialog must close by itself
    // when the copy is done. The result is mrCancel although the file is complete: mrCancel alone
    // does not mean a partial file.
    ProbedProgForm form(AtTenPercent([](forms::TForm& shown) { td::CloseBox(shown); }));

    EXPECT_EQ(Run(form, 1000000), forms::mrCancel);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
}

TEST_F(SaveProgFormTest, EscapeDuringTheCopyDoesNotStopIt)
{
    const std::string bytes = BlockPattern(1000000);
    MakeSource(bytes);
    // Escape ends with the same mrCancel as a click on the button, but the whole stream is copied;
    // the byte comparison is what tells the two apart.
    ProbedProgForm form(AtTenPercent([](forms::TForm& shown) { td::Press(shown, td::TKey::Escape); }));

    EXPECT_EQ(Run(form, 1000000), forms::mrCancel);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
}

// The dialog after a failed copy: the report shown, the window showing
// that the copy stopped ("Save failed", a greyed bar, "&Close"), and the
// button then closing it.
class SaveProgFormFailureTest : public SaveProgFormTest {
protected:
    int RunExpectingReport(TSaveProgForm& form, std::int64_t size)
    {
        // Both reactions are set before Run. The second waits for a report and for this very form,
        // compared by address, so that the click goes to the dialog and not to another modal form.
        // The look of the window is sampled before that click closes it.
        td::WhenMessageBox(&report);
        testsupport::WhenModalIs([&](forms::TForm& modal) { return &modal == &form && !report.empty(); },
                                 [&](forms::TForm&) {
                                     finishedAfterReport = Finished(form);
                                     stoppedLook = td::Caption(form) == u"Save failed" &&
                                                   td::Caption(CancelBtn(form)) == u"&Close" &&
                                                   !td::IsEnabled(Get<forms::TProgressBar>(form, u"ProgBar"));
                                     td::Click(CancelBtn(form));
                                 });
        return Run(form, size);
    }

    std::string Report() const { return platform::ToUtf8(report); }

    // " N of M bytes were written; the partial file is left at "TARGET"."
    std::string PartialNote(std::int64_t written, std::int64_t size) const
    {
        // The leading ". " ends the system's text, which is why the expected system texts in this
        // file carry no full stop of their own.
        return ". " + std::to_string(written) + " of " + std::to_string(size) +
               " bytes were written; the partial file is left at \"" + target.string() + "\".";
    }

    std::u16string report;
    // Both flags start at the value the tests reject, so a reaction that never ran cannot pass for
    // a correct look.
    bool finishedAfterReport = true;
    bool stoppedLook = false;
};

TEST_F(SaveProgFormFailureTest, MissingDestinationFolderReportsAndCreatesNothing)
{
    MakeSource(BlockPattern(5000));
    target = dir->path() / "no such folder" / "saved.bin";
    TSaveProgForm form(nullptr);

    EXPECT_EQ(RunExpectingReport(form, 5000), forms::mrCancel);
    // The whole text is compared: when the target could not be created, no note about written
    // bytes follows.
    EXPECT_EQ(Report(),
              "Cannot create file \"" + target.string() + "\". " +
                  (testsupport::RunningUnderWine() ? "Path not found"  // Wine's own text
                                                   : "The system cannot find the path specified"));
    EXPECT_FALSE(finishedAfterReport);
    EXPECT_TRUE(stoppedLook);
    EXPECT_EQ(Bar(form), 0);
    EXPECT_FALSE(fs::exists(target.parent_path()));
    // An exclusive open is refused while the source is still held. The form is alive at this
    // point, so the copy itself must have closed the file.
    EXPECT_NO_THROW(runtime::TFileStream(U16(source), runtime::TFileMode::OpenReadExclusive));
}

TEST_F(SaveProgFormFailureTest, CloseBoxClosesTheDialogAfterAFailure)
{
    MakeSource(BlockPattern(5000));
    target = dir->path() / "no such folder" / "saved.bin";
    TSaveProgForm form(nullptr);
    // Set up by hand because RunExpectingReport would press the button, and here the close box has
    // to end the dialog.
    td::WhenMessageBox(&report);
    testsupport::WhenModalIs([&](forms::TForm& modal) { return &modal == &form && !report.empty(); },
                             [](forms::TForm& modal) { td::CloseBox(modal); });

    EXPECT_EQ(Run(form, 5000), forms::mrCancel);
}

struct ChangeCase {
    const char* Name;
    // Changes the source after the bar first moves.
    std::function<void(const fs::path& carrier, const fs::path& source)> Change;
    // Followed directly by PartialNote in the comparison, so it must be the last part of the
    // system's message, without a full stop.
    std::string ReportEnd;  // the system's text
};

class SaveProgFormSourceChangeTest : public SaveProgFormFailureTest,
                                     public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SaveProgFormSourceChangeTest, ReportsTheFailureAndNeverShowsOk)
{
    if (testsupport::RunningUnderWine())
        GTEST_SKIP() << "the system keeps others from changing a source the copy holds without sharing";
    // Longer than the copy's thread may run ahead of the bar.
    const std::string bytes = BlockPattern(4000000);
    MakeSource(bytes);
    ProbedProgForm form([&](ProbedProgForm& shown) {
        if (Bar(shown) == 0)
            return true;
        GetParam().Change(carrier, source);
        return false;
    });

    EXPECT_EQ(RunExpectingReport(form, 4000000), forms::mrCancel);
    EXPECT_THAT(Report(), ::testing::StartsWith("Cannot read file \""));
    // Where the copy stops depends on how far its thread had got, so the expected count is taken
    // from the file left behind.
    const std::string kept = ReadBytes(target);
    EXPECT_THAT(Report(), ::testing::HasSubstr(GetParam().ReportEnd + PartialNote(kept.size(), 4000000)));
    EXPECT_FALSE(finishedAfterReport);
    EXPECT_TRUE(stoppedLook);
    EXPECT_TRUE(IsPrefix(kept, bytes));
}

// Shrinking cuts the stream itself to half the size given to Setup, so a later read finds the end
// too early. Removing deletes the carrier, and its stream goes with it.
INSTANTIATE_TEST_SUITE_P(
    Changes, SaveProgFormSourceChangeTest,
    ::testing::Values(
        ChangeCase{"Shrunk", [](const fs::path&, const fs::path& source) { fs::resize_file(source, 2000000); },
                   "Reached the end of the file"},
        ChangeCase{"Removed", [](const fs::path& carrier, const fs::path&) { fs::remove(carrier); },
                   "The system cannot find the file specified"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(SaveProgFormFailureTest, FailedWriteIsReported)
{
    std::string noLimit;
    if (!exporttest::FileSizeLimit::Supported(&noLimit))
        GTEST_SKIP() << noLimit;
    const std::string bytes = BlockPattern(100000);
    // The source is larger than the limit and is therefore written before the limit is set. With
    // 8192 bytes allowed, the third of 25 chunks fails.
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    {
        exporttest::FileSizeLimit limit(2 * 4096);
        EXPECT_EQ(RunExpectingReport(form, 100000), forms::mrCancel);
    }
    EXPECT_EQ(Report(), "Cannot write file \"" + target.string() +
                            "\". The file size exceeds the limit allowed and cannot be saved" +
                            PartialNote(2 * 4096, 100000));
    EXPECT_FALSE(finishedAfterReport);
    EXPECT_TRUE(stoppedLook);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, 2 * 4096)));
}

using testsupport::ControlCase;

class SaveProgFormLayoutTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(SaveProgFormLayoutTest, EachControlSitsWhereTheFormPutsItWithItsCaption)
{
    TSaveProgForm form(nullptr);
    testsupport::ExpectControl(form, GetParam());
}

using enum forms::TControlKind;

// Read as left, top, width and height, the button's 157 + 75 leaves another 157 of the client
// width of 389, so it sits in the middle.
INSTANTIATE_TEST_SUITE_P(
    Controls, SaveProgFormLayoutTest,
    ::testing::Values(ControlCase{u"Bevel1", Bevel, {3, 2, 382, 30}, u""},
                      ControlCase{u"Label1", Label, {8, 8, 19, 14}, u"0%"},
                      ControlCase{u"Label2", Label, {348, 8, 33, 14}, u"100%"},
                      ControlCase{u"ProgBar", ProgressBar, {33, 8, 309, 17}, u""},
                      ControlCase{u"CancelBtn", Button, {157, 38, 75, 25}, u"&Cancel"}),
    testsupport::ControlCaseName);

TEST(SaveProgFormLookTest, CaptionRangeFontAndFixedFrame)
{
    TSaveProgForm form(nullptr);
    EXPECT_EQ(td::Caption(form), u"Save....");
    const auto& bar = Get<forms::TProgressBar>(form, u"ProgBar");
    EXPECT_EQ(td::Position(bar), 0);
    // With a range of 0 to 100 the position is the percentage itself, as the tests above read it.
    EXPECT_EQ(td::Maximum(bar), 100);
    EXPECT_EQ(td::ClientWidth(form), 389);
    EXPECT_EQ(td::ClientHeight(form), 70);
    testsupport::ExpectFormFont(form);
    testsupport::ExpectFixedDialogFrame(form);
}

// The bar takes no focus: Tab reaches the button alone.
TEST(SaveProgFormLookTest, TabReachesTheButtonOnly)
{
    TSaveProgForm form(nullptr);
    EXPECT_EQ(td::TabSequence(form), std::vector<std::u16string>{u"CancelBtn"});
}

TEST_F(SaveProgFormTest, IsCentredOnItsOwner)
{
    MakeSource("abc");
    // Declared before the form so that it is destroyed after it. The bounds are taken inside the
    // reaction, while the dialog is on screen.
    testsupport::OwnerForm owner;
    owner.Show();
    TSaveProgForm form(&owner);
    forms::TBounds shown{};
    testsupport::WhenModalIs(Finished, [&](forms::TForm& modal) {
        shown = td::ScreenGeometry(modal);
        td::Click(CancelBtn(modal));
    });
    form.Setup(U16(source), U16(target), 3);
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_TRUE(testsupport::CentredOn(shown, td::ScreenGeometry(owner)));
}

} // namespace
