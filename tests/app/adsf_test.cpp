#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "platform/runtime/exceptions.h"
#include "platform/shell.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"
#include "tests/support/wine.h"
#include "tests/support/drop_handle.h"
#include "tests/support/fake_kernel32.h"
#include "tests/support/form_checks.h"
#include "tests/support/forms_support.h"
#include "tests/support/held_open.h"
#include "tests/support/save_dialogs.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_data_bytes.h"
#include "tests/support/test_volume.h"

namespace {

namespace fs = std::filesystem;
namespace td = forms::testdriver;
using testsupport::Get;
using testsupport::ScratchDir;
using Texts = std::vector<std::u16string>;
using Sizes = std::vector<std::int64_t>;

forms::TListBox& List(const app::TADSForm& form) { return Get<forms::TListBox>(form, u"ADSLBox"); }
forms::TCheckBox& StrategyBox(const app::TADSForm& form) { return Get<forms::TCheckBox>(form, u"UseAPICBox"); }
forms::TButton& MakeButton(const app::TADSForm& form) { return Get<forms::TButton>(form, u"MakeBtn"); }
Texts Rows(const app::TADSForm& form) { return td::Rows(List(form)); }
std::u16string Status(const app::TADSForm& form) { return td::StatusText(Get<forms::TStatusBar>(form, u"StsBar")); }
std::u16string Target(const app::TADSForm& form) { return td::Caption(Get<forms::TLabel>(form, u"TrgLB")); }

// Runs `act`; true when a modal window opened meanwhile (it is closed).
// The window opens within `act`, whose handler runs its loop; the watch
// outlives `act` and stays for the windows of what follows, so it acts
// only while `act` runs.
bool OpensAWindow(const std::function<void()>& act)
{
    auto acting = std::make_shared<bool>(true);
    auto opened = std::make_shared<bool>(false);
    td::WhenModal(
        [acting, opened](forms::TForm& modal) {
            if (!*acting)
                return;
            *opened = true;
            td::CloseBox(modal);
        },
        nullptr, 500);
    act();
    *acting = false;
    return *opened;
}

// Double-clicks the row; true when a modal window opened meanwhile.
bool OpensAWindowOnRow(app::TADSForm& form, int row)
{
    return OpensAWindow([&] { td::DoubleClickRow(List(form), row); });
}

// The rows, names, sizes and status of a file whose main stream holds 16
// bytes beside the named streams binary (100000), ZZZ (36) and 雲海石灯 (22).
void ExpectFourStreamListing(const app::TADSForm& form)
{
    EXPECT_EQ(Rows(form), (Texts{u"name=<::$DATA>, size=16", u"name=<:binary:$DATA>, size=100000",
                                 u"name=<:ZZZ:$DATA>, size=36", u"name=<:雲海石灯:$DATA>, size=22"}));
    EXPECT_EQ(form.StreamNames(), (Texts{u"::$DATA", u":binary:$DATA", u":ZZZ:$DATA", u":雲海石灯:$DATA"}));
    EXPECT_EQ(form.StreamSizes(), (Sizes{16, 100000, 36, 22}));
    EXPECT_EQ(Status(form), u"ok!");
}

bool IsSaveForm(forms::TForm& modal) { return dynamic_cast<dialogs::TSaveForm*>(&modal) != nullptr; }

// Moves the selection to `row` with the arrow keys; the list has the focus.
void SelectRowByKeys(app::TADSForm& form, int row)
{
    for (int step = 0; step < List(form).Count() + 2 && List(form).ItemIndex() != row; ++step)
        td::Press(form, List(form).ItemIndex() < row ? td::TKey::Down : td::TKey::Up);
}

// Tabs to the list, selects the row with the keys and presses Enter on it;
// true when a modal window opened meanwhile (it is closed).
bool OpensAWindowOnEnter(app::TADSForm& form, int row)
{
    for (int tab = 0; tab < 4 && td::Focused(form) != u"ADSLBox"; ++tab)
        td::Press(form, td::TKey::Tab);
    EXPECT_EQ(td::Focused(form), u"ADSLBox");
    SelectRowByKeys(form, row);
    EXPECT_EQ(List(form).ItemIndex(), row);
    return OpensAWindow([&] { td::Press(form, td::TKey::Enter); });
}

// The program binds the find-stream functions before its window exists;
// so does every test here, and it undoes what it changed.
class MainWindowTest : public ::testing::Test {
protected:
    testsupport::StreamFunctionsBound bound_;
};

// ---- The window as it starts ------------------------------------------

using testsupport::ControlCase;

class ControlLayoutTest : public MainWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlLayoutTest, SitsWhereTheFormPutsItWithItsCaption)
{
    app::TADSForm form;
    testsupport::ExpectControl(form, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlLayoutTest,
    ::testing::Values(ControlCase{u"TrgLB", forms::TControlKind::Label, {8, 8, 317, 18}, u"drop any file"},
                      ControlCase{u"ADSLBox", forms::TControlKind::ListBox, {3, 32, 328, 204}, u""},
                      ControlCase{u"UseAPICBox", forms::TControlKind::CheckBox, {8, 244, 159, 17},
                                  u"Use FindXXXStreamW API"},
                      ControlCase{u"MakeBtn", forms::TControlKind::Button, {203, 242, 122, 19},
                                  u"Make test datafile"},
                      ControlCase{u"StsBar", forms::TControlKind::StatusBar, {0, 267, 333, 19}, u""}),
    testsupport::ControlCaseName);

TEST_F(MainWindowTest, StartsWithItsCaptionAnEmptyListAndABlankStatus)
{
    app::TADSForm form;
    EXPECT_EQ(td::Caption(form), u"Velmora");
    EXPECT_TRUE(Rows(form).empty());
    EXPECT_EQ(Status(form), u"");
    EXPECT_TRUE(form.StreamNames().empty());
    EXPECT_TRUE(form.StreamSizes().empty());
    testsupport::ExpectFormFont(form);
    EXPECT_EQ(td::ItemHeight(List(form)), 14);
}

TEST_F(MainWindowTest, HasAFixedClientAreaWithoutMinimizeOrMaximize)
{
    app::TADSForm form;
    EXPECT_EQ(td::ClientWidth(form), 333);
    EXPECT_EQ(td::ClientHeight(form), 286);
    testsupport::ExpectFixedDialogFrame(form);
}

TEST_F(MainWindowTest, TabOrderRunsListCheckBoxButton)
{
    app::TADSForm form;
    EXPECT_EQ(td::TabSequence(form), (Texts{u"ADSLBox", u"UseAPICBox", u"MakeBtn"}));
}

TEST_F(MainWindowTest, TabMovesTheFocusAlongTheTabOrder)
{
    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::WaitUntil([&] { return td::Focused(form) == u"ADSLBox"; }));
    td::Press(form, td::TKey::Tab);
    EXPECT_EQ(td::Focused(form), u"UseAPICBox");
    td::Press(form, td::TKey::Tab);
    EXPECT_EQ(td::Focused(form), u"MakeBtn");
    td::Press(form, td::TKey::Tab);
    EXPECT_EQ(td::Focused(form), u"ADSLBox");
}

// The client area's centre sits on the screen's, give or take half the
// title bar.
TEST_F(MainWindowTest, IsCentredOnTheScreenWhenShown)
{
    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::WaitUntil([&] { return td::IsVisible(form); }));
    const forms::TBounds window = td::ScreenGeometry(form);
    const forms::TBounds screen = td::ScreenArea();
    EXPECT_LE(std::abs((window.Left + window.Width / 2) - (screen.Left + screen.Width / 2)), 2);
    EXPECT_LE(std::abs((window.Top + window.Height / 2) - (screen.Top + screen.Height / 2)), 16);
}

TEST_F(MainWindowTest, EnterInTheListDoesNotPressTheButton)
{
    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::WaitUntil([&] { return td::Focused(form) == u"ADSLBox"; }));
    int clicks = 0;
    MakeButton(form).OnClick = [&clicks](forms::TControl*) { ++clicks; };
    td::Press(form, td::TKey::Enter);
    EXPECT_EQ(clicks, 0);
}

TEST_F(MainWindowTest, ClosingTheWindowClosesItAndEscapeDoesNot)
{
    app::TADSForm form;
    form.Show();
    td::Press(form, td::TKey::Escape);
    EXPECT_TRUE(td::IsVisible(form));
    td::CloseBox(form);
    EXPECT_FALSE(td::IsVisible(form));
}

struct VersionCase {
    DWORD major;
    DWORD minor;
    bool boxOn;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.major << "." << c.minor; }

class StrategyBoxTest : public MainWindowTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(StrategyBoxTest, IsEnabledAndCheckedOnlyWhereFindStreamFunctionsCanExist)
{
    testsupport::FakeKernel32 kernel32;
    kernel32.ReportVersion(GetParam().major, GetParam().minor);
    app::TADSForm form;
    EXPECT_EQ(td::IsEnabled(StrategyBox(form)), GetParam().boxOn);
    EXPECT_EQ(td::IsChecked(StrategyBox(form)), GetParam().boxOn);
}

INSTANTIATE_TEST_SUITE_P(Versions, StrategyBoxTest,
                         ::testing::Values(VersionCase{5, 1, false}, VersionCase{4, 2, false},
                                           VersionCase{5, 2, true}, VersionCase{6, 0, true},
                                           VersionCase{10, 0, true}),
                         [](const auto& testInfo) {
                             return std::to_string(testInfo.param.major) + "_" +
                                    std::to_string(testInfo.param.minor);
                         });

// ---- Drops --------------------------------------------------------------

// The same drops under both strategies: the check box set (find-stream
// functions) or cleared (backup walk).
class DropTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        SKIP_UNDER_WINE(WINE_STREAM_STUBS);
        testsupport::SetChecked(StrategyBox(form_), GetParam());
    }

    // A file with a main stream of 16 bytes and three named streams.
    std::u16string MakeFileWithStreams(const std::string& name)
    {
        const fs::path file = dir_.path() / name;
        testsupport::WriteBytes(file, std::string(16, 'm'));
        testsupport::WriteBytes(testsupport::StreamPath(file, "ZZZ"), std::string(36, 'Z'));
        testsupport::WriteBytes(testsupport::StreamPath(file, "binary"), std::string(100000, '\1'));
        testsupport::WriteBytes(testsupport::StreamPath(file, "雲海石灯"), std::string(22, 'k'));
        return dir_.u16(name);
    }

    std::u16string MakeFolder(const std::string& name)
    {
        fs::create_directory(dir_.path() / name);
        return dir_.u16(name);
    }

    void Drop(const Texts& paths) { ASSERT_TRUE(td::Drop(form_, paths)); }

    ScratchDir dir_{testsupport::NtfsTestParent()};
    app::TADSForm form_;
};

TEST_P(DropTest, AFileListsEveryStreamWithItsSize)
{
    const std::u16string file = MakeFileWithStreams("velmora.txt");
    Drop({file});
    EXPECT_EQ(Target(form_), file);
    ExpectFourStreamListing(form_);
    EXPECT_EQ(td::ItemHeight(List(form_)), 14);
}

TEST_P(DropTest, AFolderListsItsNamedStream)
{
    const std::u16string folder = MakeFolder("velmora");
    testsupport::WriteBytes(dir_.path() / "velmora:ADS on Folder", std::string(38, 'f'));
    Drop({folder});
    EXPECT_EQ(Target(form_), folder);
    EXPECT_EQ(Rows(form_), Texts{u"name=<:ADS on Folder:$DATA>, size=38"});
    EXPECT_EQ(form_.StreamNames(), Texts{u":ADS on Folder:$DATA"});
    EXPECT_EQ(form_.StreamSizes(), Sizes{38});
    EXPECT_EQ(Status(form_), u"ok!");
}

TEST_P(DropTest, AFolderWithoutStreamsGivesAnEmptyListAndOk)
{
    const std::u16string folder = MakeFolder("plain");
    Drop({folder});
    EXPECT_EQ(Target(form_), folder);
    EXPECT_TRUE(Rows(form_).empty());
    EXPECT_TRUE(form_.StreamNames().empty());
    EXPECT_EQ(Status(form_), u"ok!");
}

TEST_P(DropTest, OfSeveralItemsOnlyTheFirstIsListed)
{
    const std::u16string folder = MakeFolder("first");
    testsupport::WriteBytes(dir_.path() / "first:one", "1");
    const std::u16string file = MakeFileWithStreams("second.txt");
    Drop({folder, file});
    EXPECT_EQ(Target(form_), folder);
    EXPECT_EQ(Rows(form_), Texts{u"name=<:one:$DATA>, size=1"});
}

TEST_P(DropTest, ASecondDropReplacesRowsNamesSizesAndLabel)
{
    Drop({MakeFileWithStreams("first.txt")});
    ASSERT_EQ(Rows(form_).size(), 4u);
    const std::u16string second = dir_.u16("second.txt");
    testsupport::WriteBytes(dir_.path() / "second.txt", "abc");
    Drop({second});
    EXPECT_EQ(Target(form_), second);
    EXPECT_EQ(Rows(form_), Texts{u"name=<::$DATA>, size=3"});
    EXPECT_EQ(form_.StreamNames(), Texts{u"::$DATA"});
    EXPECT_EQ(form_.StreamSizes(), Sizes{3});
    EXPECT_EQ(Status(form_), u"ok!");
}

TEST_P(DropTest, AMissingPathEmptiesTheListShowsTheTargetAndTheError)
{
    Drop({MakeFileWithStreams("listed.txt")});
    const std::u16string missing = dir_.u16("missing.txt");
    Drop({missing});
    EXPECT_EQ(Target(form_), missing);
    EXPECT_TRUE(Rows(form_).empty());
    EXPECT_TRUE(form_.StreamNames().empty());
    EXPECT_EQ(Status(form_), u"err(2):The system cannot find the file specified");
}

INSTANTIATE_TEST_SUITE_P(Strategies, DropTest, ::testing::Values(true, false),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param ? "FindStreamFunctions" : "BackupWalk");
                         });

class BackupDropTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        SKIP_UNDER_WINE(WINE_STREAM_STUBS);
        testsupport::SetChecked(StrategyBox(form_), false);
        testsupport::WriteBytes(dir_.path() / "held.txt", "held");
        testsupport::WriteBytes(dir_.path() / "held.txt:extra", "x");
    }

    ScratchDir dir_{testsupport::NtfsTestParent()};
    std::u16string file_ = dir_.u16("held.txt");
    app::TADSForm form_;
};

TEST_F(BackupDropTest, AFileHeldWithoutSharingGivesASharingViolation)
{
    testsupport::HeldOpen held(file_, GENERIC_READ, 0);
    ASSERT_EQ(held.error(), 0u);
    ASSERT_TRUE(td::Drop(form_, {file_}));
    EXPECT_EQ(Target(form_), file_);
    EXPECT_TRUE(Rows(form_).empty());
    EXPECT_EQ(Status(form_),
              u"err(32):The process cannot access the file because it is being used by another process");
}

// A walk that stops on an error after some rows keeps the rows and tells
// the error rather than "ok!".
BOOL WINAPI SeekFailsWithDeviceError(HANDLE, DWORD, DWORD, LPDWORD, LPDWORD, LPVOID*)
{
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

TEST_F(BackupDropTest, AWalkStoppedByAnErrorKeepsItsRowsAndShowsTheError)
{
    ads::Kernel32().BackupSeek = &SeekFailsWithDeviceError;
    ASSERT_TRUE(td::Drop(form_, {file_}));
    EXPECT_EQ(Rows(form_), Texts{u"name=<::$DATA>, size=4"});
    EXPECT_EQ(form_.StreamNames(), Texts{u"::$DATA"});
    EXPECT_EQ(Status(form_), u"err(1117):The request could not be performed because of an I/O device error");
}

TEST_F(MainWindowTest, AMissingFindNextStreamStopsAfterTheFirstRowWithItsError)
{
    REQUIRE_NTFS();
    SKIP_UNDER_WINE(WINE_STREAM_STUBS);
    testsupport::FakeKernel32 kernel32;
    kernel32.HideProcs({"FindNextStreamW"});
    ads::BindStreamFunctions();
    ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "12345");
    testsupport::WriteBytes(dir.path() / "f.txt:more", "x");
    app::TADSForm form;
    ASSERT_TRUE(td::IsChecked(StrategyBox(form)));
    ASSERT_TRUE(td::Drop(form, {dir.u16("f.txt")}));
    EXPECT_EQ(Rows(form), Texts{u"name=<::$DATA>, size=5"});
    EXPECT_EQ(Status(form), u"err(120):This function is not supported on this system");
}

// ---- Failures in the handler ------------------------------------------

int backupReads = 0;

// The walk's second read raises; the abort at the close goes through.
BOOL WINAPI SecondReadRaises(HANDLE file, LPBYTE buffer, DWORD count, LPDWORD done, BOOL abort,
                             BOOL security, LPVOID* context)
{
    if (!abort && ++backupReads == 2)
        throw runtime::Exception(u"the list could not take the row");
    return BackupRead(file, buffer, count, done, abort, security, context);
}

TEST_F(BackupDropTest, AnExceptionIsReportedAfterTheEnumerationIsClosedAndTheWindowGoesOn)
{
    backupReads = 0;
    ads::Kernel32().BackupRead = &SecondReadRaises;
    std::u16string shown;
    td::WhenMessageBox(&shown);
    ASSERT_TRUE(td::Drop(form_, {file_}));
    EXPECT_EQ(shown, u"the list could not take the row");

    // The file is no longer open: nobody else holds it.
    const HANDLE exclusive = CreateFileW(platform::Wide(file_), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(exclusive);

    ads::Kernel32() = ads::SystemKernel32();
    ASSERT_TRUE(td::Drop(form_, {file_}));
    EXPECT_EQ(Rows(form_), (Texts{u"name=<::$DATA>, size=4", u"name=<:extra:$DATA>, size=1"}));
    EXPECT_EQ(Status(form_), u"ok!");
}

// Drops the window system can deliver but no file manager makes: no item
// at all, or only items without a path. The window stays as it was and the
// drop is finished.
class EmptyDropTest : public MainWindowTest, public ::testing::WithParamInterface<Texts> {};

TEST_P(EmptyDropTest, ChangesNothingAndFinishesTheDrop)
{
    REQUIRE_NTFS();
    SKIP_UNDER_WINE("Wine's DragQueryFileW counts one item in a drop block that holds no path");
    ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "1");
    app::TADSForm form;
    ASSERT_TRUE(td::Drop(form, {dir.u16("f.txt")}));
    const std::size_t unfinished = testsupport::UnfinishedDropHandles();

    form.PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(testsupport::NewDropHandle(GetParam())));
    forms::TApplication::ProcessMessages();

    EXPECT_EQ(testsupport::UnfinishedDropHandles(), unfinished);
    EXPECT_EQ(Target(form), dir.u16("f.txt"));
    EXPECT_EQ(Rows(form), Texts{u"name=<::$DATA>, size=1"});
    EXPECT_EQ(form.StreamNames(), Texts{u"::$DATA"});
    EXPECT_EQ(Status(form), u"ok!");
}

INSTANTIATE_TEST_SUITE_P(Drops, EmptyDropTest, ::testing::Values(Texts{}, Texts{u""}, Texts{u"", u""}),
                         [](const auto& testInfo) {
                             return std::to_string(testInfo.param.size()) + "_items";
                         });

// ---- Saving a listed stream -------------------------------------------

// A file on the volume with a main stream and two named streams, dropped
// on a shown window.
class SaveStreamTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        SKIP_UNDER_WINE(WINE_STREAM_STUBS);
        file_ = dir_.path() / "velmora.txt";
        fs::create_directory(out_);
        testsupport::WriteBytes(file_, "main");
        testsupport::WriteBytes(testsupport::StreamPath(file_, "binary"), binary_);
        testsupport::WriteBytes(testsupport::StreamPath(file_, "ZZZ"), std::string(36, 'Z'));
        form_.Show();
        ASSERT_TRUE(td::Drop(form_, {dir_.u16("velmora.txt")}));
    }

    int RowOf(const std::u16string& name) const
    {
        const Texts& names = form_.StreamNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    bool OpensAWindow(int row) { return OpensAWindowOnRow(form_, row); }
    static bool IsFinishedProgress(forms::TForm& modal)
    {
        return dynamic_cast<dialogs::TSaveProgForm*>(&modal) &&
               td::Caption(Get<forms::TButton>(modal, u"CancelBtn")) == u"&Ok";
    }

    const std::string binary_ = BlockBytes(1000000);
    ScratchDir dir_{testsupport::NtfsTestParent()};
    fs::path file_;
    const fs::path out_ = dir_.path() / "out";
    app::TADSForm form_;

private:
    static std::string BlockBytes(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i / 1000 + 1) % 256);
        return bytes;
    }
};

TEST_F(SaveStreamTest, SavesTheListedBytesOfTheStreamToTheChosenFile)
{
    // The stream grows after it was listed; the listed size bounds the copy.
    {
        std::ofstream grow(testsupport::StreamPath(file_, "binary"), std::ios::binary | std::ios::app);
        grow << std::string(500, 'x');
    }
    std::u16string shownName, proposed;
    int finalBar = -1;
    testsupport::WhenModalIs(IsSaveForm, [&](forms::TForm& save) {
        shownName = td::Caption(Get<forms::TLabel>(save, u"ADSNameLB"));
        proposed = td::Caption(Get<forms::TEdit>(save, u"NameEd"));
        Get<forms::TEdit>(save, u"FolderEd").SetText(platform::FromUtf8(out_.string()));
        td::Click(Get<forms::TButton>(save, u"SaveBtn"));
    });
    testsupport::WhenModalIs(IsFinishedProgress, [&](forms::TForm& progress) {
        finalBar = td::Position(Get<forms::TProgressBar>(progress, u"ProgBar"));
        td::Click(Get<forms::TButton>(progress, u"CancelBtn"));
    });

    td::DoubleClickRow(List(form_), RowOf(u":binary:$DATA"));

    EXPECT_EQ(shownName, u"velmora.txt:binary:$DATA");
    EXPECT_EQ(proposed, u"velmora.txt.binary");
    EXPECT_EQ(finalBar, 100);
    const std::string saved = testsupport::ReadBytes(out_ / "velmora.txt.binary");
    EXPECT_EQ(saved.size(), binary_.size());
    EXPECT_TRUE(saved == binary_);
}

TEST_F(SaveStreamTest, CancellingTheSaveDialogCopiesNothing)
{
    bool progressShown = false;
    testsupport::WhenModalIs(IsSaveForm, [&](forms::TForm& save) {
        Get<forms::TEdit>(save, u"FolderEd").SetText(platform::FromUtf8(out_.string()));
        // A progress dialog would come up after this one: it is watched
        // for until the double-click has returned.
        testsupport::WhenModalIs(
            [](forms::TForm& modal) { return dynamic_cast<dialogs::TSaveProgForm*>(&modal) != nullptr; },
            [&progressShown](forms::TForm& progress) {
                progressShown = true;
                td::CloseBox(progress);
            },
            2000);
        td::Click(Get<forms::TButton>(save, u"CancelBtn"));
    });

    td::DoubleClickRow(List(form_), RowOf(u":ZZZ:$DATA"));
    td::WaitUntil([] { return false; }, 100);

    EXPECT_FALSE(progressShown);
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(SaveStreamTest, TheMainStreamIsNotSaved)
{
    EXPECT_FALSE(OpensAWindow(RowOf(u"::$DATA")));
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(SaveStreamTest, ADoubleClickInAnEmptyListDoesNothing)
{
    fs::create_directory(dir_.path() / "plain");
    ASSERT_TRUE(td::Drop(form_, {dir_.u16("plain")}));
    ASSERT_TRUE(Rows(form_).empty());
    EXPECT_FALSE(OpensAWindow(0));
}

// ---- Rows no volume produces ------------------------------------------

// The backup walk of a drop reads records the fake kernel32 serves for any
// path: names no volume gives.
class ScriptedRowsTest : public MainWindowTest {
protected:
    void DropWithRecords(const std::u16string& target, testsupport::BackupScript script)
    {
        kernel32_.ServeBackupStream(std::move(script));
        testsupport::SetChecked(StrategyBox(form_), false);
        form_.Show();
        ASSERT_TRUE(td::Drop(form_, {target}));
    }

    testsupport::FakeKernel32 kernel32_;
    ScratchDir dir_{testsupport::PlainTestParent()};
    app::TADSForm form_;
};

TEST_F(ScriptedRowsTest, AStreamWithoutANameShowsTheNaRowThatIsNotSaved)
{
    DropWithRecords(dir_.u16(), testsupport::BackupScript()
                                    .Record(BACKUP_DATA, u"", 10)
                                    .Record(BACKUP_ALTERNATE_DATA, u"", 7)
                                    .Record(BACKUP_ALTERNATE_DATA, u":ZZZ:$DATA", 3));
    EXPECT_EQ(Rows(form_), (Texts{u"name=<::$DATA>, size=10", u"name=n/a, size=7", u"name=<:ZZZ:$DATA>, size=3"}));
    EXPECT_EQ(form_.StreamNames(), (Texts{u"::$DATA", u"", u":ZZZ:$DATA"}));
    EXPECT_EQ(form_.StreamSizes(), (Sizes{10, 7, 3}));
    EXPECT_EQ(Status(form_), u"ok!");
    EXPECT_FALSE(OpensAWindowOnRow(form_, 1));
    EXPECT_TRUE(OpensAWindowOnRow(form_, 2)) << "the named stream beside it is offered";
    EXPECT_FALSE(OpensAWindowOnEnter(form_, 1)) << "Enter refuses it as a double-click does";
    EXPECT_TRUE(OpensAWindowOnEnter(form_, 2));
}

TEST_F(ScriptedRowsTest, AtADriveRootTheDisplayNameIsTheStreamNameAlone)
{
    const std::u16string root(1, platform::PathDelim);
    DropWithRecords(root, testsupport::BackupScript().Record(BACKUP_ALTERNATE_DATA, u":s:$DATA", 5));
    EXPECT_EQ(Target(form_), root);
    std::u16string shownName;
    testsupport::WhenModalIs(IsSaveForm, [&](forms::TForm& save) {
        shownName = td::Caption(Get<forms::TLabel>(save, u"ADSNameLB"));
        td::Click(Get<forms::TButton>(save, u"CancelBtn"));
    });
    td::DoubleClickRow(List(form_), 0);
    EXPECT_EQ(shownName, u":s:$DATA");
}

// Names whose characters cannot be seen, each beside the row that shows
// it: every such character is written visibly, a "<" of the name itself
// too, so no two of these rows (nor a row of the plain name) look alike,
// none turns or breaks the rest of its row, and each ends with its size.
struct ShownRowCase {
    std::u16string name;
    std::u16string row;
};

// A byte of a host name that is not text, where names are bytes; a lone
// surrogate on Windows.
const std::u16string ShownDCFF = platform::HostNamesAreBytes ? u"<xFF>" : u"<U+DCFF>";

const std::vector<ShownRowCase> ShownRowCases = {
    {u":photo.jpg:$DATA", u"name=<:photo.jpg:$DATA>, size=1"},
    {u":photo\u202Egpj.exe\u202C:$DATA", u"name=<:photo<U+202E>gpj.exe<U+202C>:$DATA>, size=2"},
    {u":photo\u200B.jpg:$DATA", u"name=<:photo<U+200B>.jpg:$DATA>, size=3"},
    {u":photo\r.jpg:$DATA", u"name=<:photo<U+000D>.jpg:$DATA>, size=4"},
    {u":photo\u00AD.jpg:$DATA", u"name=<:photo<U+00AD>.jpg:$DATA>, size=5"},
    {u":line\nfeed\t:$DATA", u"name=<:line<U+000A>feed<U+0009>:$DATA>, size=6"},
    {u":\u2066a\u2069\u200F\u061C\u200D\u2060\u2062:$DATA", u"name=<:<U+2066>a<U+2069><U+200F><U+061C><U+200D><U+2060><U+2062>:$DATA>, size=7"},
    {u":\uFEFF\u2028\u2029\u007F\u0085\u0001:$DATA", u"name=<:<U+FEFF><U+2028><U+2029><U+007F><U+0085><U+0001>:$DATA>, size=8"},
    {u":lone\xD800:$DATA", u"name=<:lone<U+D800>:$DATA>, size=9"},
    {u":lone\xDCFF:$DATA", u"name=<:lone" + ShownDCFF + u":$DATA>, size=10"},
    {u":<U+202E>:$DATA", u"name=<:<U+003C>U+202E>:$DATA>, size=11"},
    {u":a\\n<b>:$DATA", u"name=<:a\\n<U+003C>b>:$DATA>, size=12"},
    {u":\U0001F600\u96F2\uFE0F\U000E0041:$DATA", u"name=<:\U0001F600\u96F2<U+FE0F><U+E0041>:$DATA>, size=13"},
    {u":a\u007Fb\u3164c:$DATA", u"name=<:a<U+007F>b<U+3164>c:$DATA>, size=14"},
    // The last low surrogate: U+1F3FF is U+D83C U+DFFF.
    {u":\U0001F44D\U0001F3FF:$DATA", u"name=<:\U0001F44D\U0001F3FF:$DATA>, size=15"},
};

TEST_F(ScriptedRowsTest, EveryCharacterThatCannotBeSeenIsShownAsAnEscape)
{
    testsupport::BackupScript script;
    Texts names;
    Texts rows;
    for (std::size_t i = 0; i < ShownRowCases.size(); ++i) {
        script.Record(BACKUP_ALTERNATE_DATA, ShownRowCases[i].name, static_cast<std::int64_t>(i + 1));
        names.push_back(ShownRowCases[i].name);
        rows.push_back(ShownRowCases[i].row);
    }
    DropWithRecords(dir_.u16(), std::move(script));
    EXPECT_EQ(Rows(form_), rows);
    EXPECT_EQ(form_.StreamNames(), names) << "the names themselves are kept as listed";
}

// The save dialog shows the display name as the rows do; the proposed name
// leaves out what cannot be seen, so the name field shows the name that
// will be created, and the stream opened is the true one.
TEST_F(ScriptedRowsTest, TheSaveDialogShowsTheNameAsTheRowsDoAndProposesTheTrueName)
{
    const std::u16string target = dir_.u16() + platform::PathDelim + u"a\u202Eb";
    DropWithRecords(target, testsupport::BackupScript().Record(BACKUP_ALTERNATE_DATA, u":x\u00ADy\u200B:$DATA", 5));
    EXPECT_EQ(Target(form_), dir_.u16() + platform::PathDelim + u"a<U+202E>b");
    std::u16string shownName;
    std::u16string proposed;
    testsupport::WhenModalIs(IsSaveForm, [&](forms::TForm& save) {
        shownName = td::Caption(Get<forms::TLabel>(save, u"ADSNameLB"));
        proposed = td::Caption(Get<forms::TEdit>(save, u"NameEd"));
        td::Click(Get<forms::TButton>(save, u"CancelBtn"));
    });
    td::DoubleClickRow(List(form_), 0);
    EXPECT_EQ(shownName, u"a<U+202E>b:x<U+00AD>y<U+200B>:$DATA");
    EXPECT_EQ(proposed, u"ab.xy");
}

// Only a name that is exactly "::$DATA" is refused as the main stream.
struct RefusalCase {
    std::u16string name;
    bool offered;
};

// Quoted, so that a leading or trailing space shows.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << '"' << platform::ToUtf8(c.name) << '"'; }

std::string RefusalCaseName(std::size_t index)
{
    const char* names[] = {"Exact", "LowerCaseType", "MixedCaseType", "LeadingSpace", "TrailingSpace"};
    return names[index];
}

class MainStreamRefusalTest : public ScriptedRowsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MainStreamRefusalTest, RefusesExactlyTheMainStreamsName)
{
    DropWithRecords(dir_.u16(), testsupport::BackupScript().Record(BACKUP_ALTERNATE_DATA, GetParam().name, 4));
    ASSERT_EQ(form_.StreamNames(), Texts{GetParam().name});
    EXPECT_EQ(OpensAWindowOnRow(form_, 0), GetParam().offered);
    EXPECT_EQ(OpensAWindowOnEnter(form_, 0), GetParam().offered) << "Enter on the row";
}

INSTANTIATE_TEST_SUITE_P(Names, MainStreamRefusalTest,
                         ::testing::Values(RefusalCase{u"::$DATA", false}, RefusalCase{u"::$data", true},
                                           RefusalCase{u"::$Data", true}, RefusalCase{u" ::$DATA", true},
                                           RefusalCase{u"::$DATA ", true}),
                         [](const auto& testInfo) { return RefusalCaseName(testInfo.index); });

// ---- Streams served by the fake find-stream and backup functions --------

// A real drop of a real file on the volume, its streams listed by the
// fake kernel32 under either strategy: what Wine's stubs cannot list runs
// there too.
const std::vector<testsupport::FoundStream> ServedStreams = {
    {u"::$DATA", 16}, {u":binary:$DATA", 100000}, {u":ZZZ:$DATA", 36}, {u":雲海石灯:$DATA", 22}};

testsupport::BackupScript AsBackupRecords(const std::vector<testsupport::FoundStream>& streams)
{
    testsupport::BackupScript script;
    for (const auto& stream : streams) {
        if (stream.name == u"::$DATA")
            script.Record(BACKUP_DATA, u"", stream.size);
        else
            script.Record(BACKUP_ALTERNATE_DATA, stream.name, stream.size);
    }
    return script;
}

// The parameter: the check box set (find-stream functions) or cleared
// (backup walk).
class ServedStreamsTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void Serve(const std::vector<testsupport::FoundStream>& streams)
    {
        if (GetParam())
            kernel32_.ServeFindStreams(streams);
        else
            kernel32_.ServeBackupStream(AsBackupRecords(streams));
        ads::BindStreamFunctions();
        testsupport::SetChecked(StrategyBox(form_), GetParam());
    }

    // The fake was asked for `target` once and its enumeration closed.
    void ExpectOneClosedEnumerationOf(const std::u16string& target) const
    {
        if (GetParam()) {
            EXPECT_EQ(kernel32_.findPaths(), Texts{target});
            EXPECT_EQ(kernel32_.findCloses(), 1);
        } else {
            EXPECT_EQ(kernel32_.opens(), 1);
            EXPECT_EQ(kernel32_.closes(), 1);
            EXPECT_EQ(kernel32_.aborts().size(), 1u);
        }
        EXPECT_FALSE(kernel32_.handleMixedUp());
    }

    testsupport::FakeKernel32 kernel32_;
    ScratchDir dir_{testsupport::NtfsTestParent()};
    app::TADSForm form_;
};

TEST_P(ServedStreamsTest, ADroppedFileListsTheServedStreamsWithTheirSizes)
{
    REQUIRE_NTFS();
    testsupport::WriteBytes(dir_.path() / "velmora.txt", std::string(16, 'm'));
    const std::u16string file = dir_.u16("velmora.txt");
    Serve(ServedStreams);
    ASSERT_TRUE(td::Drop(form_, {file}));
    EXPECT_EQ(Target(form_), file);
    ExpectFourStreamListing(form_);
    ExpectOneClosedEnumerationOf(file);
}

// What the user saw while saving a row through both dialogs.
struct SaveRun {
    std::u16string report;  // the message box's text; empty for none
    std::u16string buttonAtClose;
};

// Double-clicks `row`, answers the save dialog with `folder` and Save, and
// closes the progress dialog once the copy finished or a report came.
SaveRun SaveRowInto(app::TADSForm& form, int row, const fs::path& folder)
{
    SaveRun run;
    td::WhenMessageBox(&run.report);
    testsupport::AnswerSaveForm(testsupport::U16(folder), td::WaitLimitMs);
    testsupport::CloseProgressWhenDone([&run] { return !run.report.empty(); }, run.buttonAtClose, td::WaitLimitMs);
    td::DoubleClickRow(List(form), row);
    return run;
}

// The row is listed through the fake, the file and its stream are real:
// the copy opens "<target>:binary:$DATA" on the volume.
TEST_P(ServedStreamsTest, ADoubleClickedRowIsSavedThroughBothDialogs)
{
    REQUIRE_NTFS();
    const fs::path file = dir_.path() / "velmora.txt";
    const std::string bytes(3000, 'b');
    testsupport::WriteBytes(file, "main");
    testsupport::WriteBytes(testsupport::StreamPath(file, "binary"), bytes);
    const fs::path out = dir_.path() / "out";
    fs::create_directory(out);
    Serve({{u"::$DATA", 4}, {u":binary:$DATA", static_cast<std::int64_t>(bytes.size())}});
    form_.Show();
    ASSERT_TRUE(td::Drop(form_, {dir_.u16("velmora.txt")}));
    ASSERT_EQ(form_.StreamNames(), (Texts{u"::$DATA", u":binary:$DATA"}));

    const SaveRun run = SaveRowInto(form_, 1, out);

    if (testsupport::RunningUnderWine()) {
        const std::string source = platform::ToUtf8(dir_.u16("velmora.txt") + u":binary:$DATA");
        EXPECT_EQ(platform::ToUtf8(run.report).rfind("Cannot open file \"" + source + "\". ", 0), 0u)
            << platform::ToUtf8(run.report);
        EXPECT_EQ(run.buttonAtClose, u"&Close");
        GTEST_SKIP() << "not served by Wine: " << WINE_DATA_SUFFIX << "; it reported: "
                     << platform::ToUtf8(run.report);
    }
    EXPECT_EQ(run.report, u"");
    EXPECT_EQ(run.buttonAtClose, u"&Ok");
    EXPECT_TRUE(testsupport::ReadBytes(out / "velmora.txt.binary") == bytes);
}

INSTANTIATE_TEST_SUITE_P(Strategies, ServedStreamsTest, ::testing::Values(true, false),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param ? "FindStreamFunctions" : "BackupWalk");
                         });

// ---- The keyboard, long paths, and no input while a dialog is open ------

TEST_F(MainWindowTest, TheFocusReturnsToItsControlWhenTheWindowIsActivatedAgain)
{
    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::WaitUntil([&] { return td::Focused(form) == u"ADSLBox"; }));
    td::Press(form, td::TKey::Tab);
    ASSERT_EQ(td::Focused(form), u"UseAPICBox");
    {
        app::TADSForm other;
        other.Show();
        td::Activate(other);
        EXPECT_TRUE(td::WaitUntil([&] { return td::Focused(other) == u"ADSLBox"; }, 2000));
    }
    td::Activate(form);
    EXPECT_TRUE(td::WaitUntil([&] { return td::Focused(form) == u"UseAPICBox"; }, 2000)) << platform::ToUtf8(td::Focused(form));
}

// The control that had the focus was disabled while the window was not
// active: the focus goes to the first control Tab reaches instead.
TEST_F(MainWindowTest, TheFocusGoesToTheFirstControlWhenItsControlWasDisabledMeanwhile)
{
    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::WaitUntil([&] { return td::Focused(form) == u"ADSLBox"; }));
    td::Press(form, td::TKey::Tab);
    td::Press(form, td::TKey::Tab);
    ASSERT_EQ(td::Focused(form), u"MakeBtn");
    {
        app::TADSForm other;
        other.Show();
        td::Activate(other);
        ASSERT_TRUE(td::WaitUntil([&] { return td::Focused(other) == u"ADSLBox"; }, 2000));
        MakeButton(form).SetEnabled(false);
    }
    td::Activate(form);
    EXPECT_TRUE(td::WaitUntil([&] { return td::Focused(form) == u"ADSLBox"; }, 2000)) << platform::ToUtf8(td::Focused(form));
}

// A real file on the volume, "velmora.txt" with the streams ZZZ and
// binary, its rows served by the fake kernel32's find-stream functions for
// any path (Wine's own list nothing), dropped on the shown window.
class ServedFileTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        testsupport::WriteBytes(file_, "main");
        testsupport::WriteBytes(testsupport::StreamPath(file_, "ZZZ"), zzz_);
        testsupport::WriteBytes(testsupport::StreamPath(file_, "binary"), std::string(3000, 'b'));
        fs::create_directory(out_);
    }

    void ServeAndDrop(const std::vector<testsupport::FoundStream>& streams)
    {
        kernel32_.ServeFindStreams(streams);
        ads::BindStreamFunctions();
        testsupport::SetChecked(StrategyBox(form_), true);
        form_.Show();
        ASSERT_TRUE(td::Drop(form_, {target_}));
        ASSERT_EQ(form_.StreamNames().size(), streams.size());
    }

    int RowOf(const std::u16string& name) const
    {
        const Texts& names = form_.StreamNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    testsupport::FakeKernel32 kernel32_;
    ScratchDir dir_{testsupport::NtfsTestParent()};
    const fs::path file_ = dir_.path() / "velmora.txt";
    const std::u16string target_ = dir_.u16("velmora.txt");
    const fs::path out_ = dir_.path() / "out";
    const std::string zzz_ = "ZZZ stream, 36 bytes, saved as such.";
    app::TADSForm form_;
};

// The names as Windows reports them, ending in the type ":$DATA".
const std::vector<testsupport::FoundStream> TypedStreams = {
    {u"::$DATA", 4}, {u":binary:$DATA", 3000}, {u":ZZZ:$DATA", 36}};

// What reaches the main window while the save dialog is open.
enum class Input { Drop, ClickOnMake, DoubleClickOnARow };

void PrintTo(Input input, std::ostream* os)
{
    *os << (input == Input::Drop ? "Drop" : input == Input::ClickOnMake ? "ClickOnMake" : "DoubleClickOnARow");
}

class InputWhileSavingTest : public ServedFileTest, public ::testing::WithParamInterface<Input> {
protected:
    // Gives the main window the input; a drop comes as the toolkit's or
    // the shell's, and as a drop block posted to the window, which is
    // waited for until it is finished. A click and a double-click run
    // their handlers (and any window they open) before they return.
    void Deliver(const std::u16string& otherFile, std::size_t unfinishedBefore)
    {
        switch (GetParam()) {
        case Input::Drop:
            td::Drop(form_, {otherFile});
            form_.PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(testsupport::NewDropHandle({otherFile})));
            EXPECT_TRUE(td::WaitUntil([&] { return testsupport::UnfinishedDropHandles() == unfinishedBefore; }))
                << "the drop posted to the main window was not finished";
            break;
        case Input::ClickOnMake:
            td::Click(MakeButton(form_));
            break;
        case Input::DoubleClickOnARow:
            td::DoubleClickRow(List(form_), RowOf(u":binary:$DATA"));
            break;
        }
    }
};

TEST_P(InputWhileSavingTest, ChangesNothingAndTheDoubleClickedStreamIsSaved)
{
    ServeAndDrop(TypedStreams);
    // The Make button would write into the current directory.
    ScratchDir elsewhere(testsupport::NtfsTestParent());
    testsupport::WriteBytes(elsewhere.path() / "other.txt", "other");
    testsupport::InDirectory here(elsewhere.path());
    const Texts rowsBefore = Rows(form_);
    const std::size_t unfinishedBefore = testsupport::UnfinishedDropHandles();

    Texts rowsDuring;
    std::u16string targetDuring, statusDuring;
    int otherDialogs = 0;
    testsupport::WhenModalIs(IsSaveForm, [&](forms::TForm& save) {
        // Another dialog opened by the input is counted and closed; the
        // watch ends with the input, before the progress dialog comes.
        auto delivering = std::make_shared<bool>(true);
        td::WhenModal(
            [&otherDialogs, delivering](forms::TForm& other) {
                if (!*delivering)
                    return;
                ++otherDialogs;
                td::CloseBox(other);
            },
            &save);
        Deliver(elsewhere.u16("other.txt"), unfinishedBefore);
        *delivering = false;
        rowsDuring = Rows(form_);
        targetDuring = Target(form_);
        statusDuring = Status(form_);
        Get<forms::TEdit>(save, u"FolderEd").SetText(testsupport::U16(out_));
        td::Click(Get<forms::TButton>(save, u"SaveBtn"));
    });
    std::u16string report, buttonAtClose;
    td::WhenMessageBox(&report);
    testsupport::CloseProgressWhenDone([&report] { return !report.empty(); }, buttonAtClose, td::WaitLimitMs);

    td::DoubleClickRow(List(form_), RowOf(u":ZZZ:$DATA"));

    EXPECT_EQ(rowsDuring, rowsBefore);
    EXPECT_EQ(targetDuring, target_);
    EXPECT_EQ(statusDuring, u"ok!");
    EXPECT_EQ(otherDialogs, 0);
    EXPECT_EQ(kernel32_.findPaths(), Texts{target_}) << "listed once, before the dialog";
    EXPECT_EQ(testsupport::UnfinishedDropHandles(), unfinishedBefore) << "every drop is finished";
    EXPECT_FALSE(fs::exists(elsewhere.path() / "velmora.txt"));
    EXPECT_EQ(Rows(form_), rowsBefore);
    if (testsupport::RunningUnderWine()) {
        const std::string source = platform::ToUtf8(target_ + u":ZZZ:$DATA");
        EXPECT_EQ(platform::ToUtf8(report).rfind("Cannot open file \"" + source + "\". ", 0), 0u)
            << platform::ToUtf8(report);
        GTEST_SKIP() << "not served by Wine: " << WINE_DATA_SUFFIX;
    }
    EXPECT_EQ(report, u"");
    EXPECT_EQ(buttonAtClose, u"&Ok");
    EXPECT_EQ(testsupport::ReadBytes(out_ / "velmora.txt.ZZZ"), zzz_);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputWhileSavingTest,
                         ::testing::Values(Input::Drop, Input::ClickOnMake, Input::DoubleClickOnARow),
                         [](const auto& testInfo) {
                             std::ostringstream name;
                             PrintTo(testInfo.param, &name);
                             return name.str();
                         });

bool IsFinishedProgress(forms::TForm& modal)
{
    return dynamic_cast<dialogs::TSaveProgForm*>(&modal) &&
           td::Caption(Get<forms::TButton>(modal, u"CancelBtn")) == u"&Ok";
}

// The rows are served without the type ":$DATA" here, so that the copy's
// source "<file>:ZZZ" is a path Wine hands to the volume as it is.
TEST_F(ServedFileTest, FromADropToASavedFileWithKeysOnly)
{
    testsupport::InDirectory here(out_);  // the folder the save dialog proposes
    ServeAndDrop({{u"::$DATA", 4}, {u":binary", 3000}, {u":ZZZ", 36}});
    ASSERT_TRUE(td::WaitUntil([&] { return td::Focused(form_) == u"ADSLBox"; }));
    SelectRowByKeys(form_, 2);
    ASSERT_EQ(List(form_).ItemIndex(), 2);

    std::u16string saveFocus, progressFocus;
    testsupport::WhenModalIs(IsSaveForm, [&](forms::TForm& save) {
        td::WaitUntil([&save] { return td::Focused(save) == u"NameEd"; }, 2000);
        saveFocus = td::Focused(save);
        td::Press(save, td::TKey::Enter);
    });
    testsupport::WhenModalIs(IsFinishedProgress, [&](forms::TForm& progress) {
        progressFocus = td::Focused(progress);
        td::Press(progress, td::TKey::Enter);
    });
    td::Press(form_, td::TKey::Enter);

    EXPECT_EQ(saveFocus, u"NameEd");
    EXPECT_EQ(progressFocus, u"CancelBtn");
    EXPECT_EQ(testsupport::ReadBytes(out_ / "velmora.txt.ZZZ"), zzz_);
    // The list has the focus again, and the arrows move on from the row.
    EXPECT_TRUE(td::WaitUntil([&] { return td::Focused(form_) == u"ADSLBox"; }, 2000));
    td::Press(form_, td::TKey::Up);
    EXPECT_EQ(List(form_).ItemIndex(), 1);
}

// A path longer than the 260 characters of MAX_PATH, in folders of 100
// characters each, is listed (under Wine its rows are served, the type
// left out as above), shown clipped in the label, and its stream saved.
TEST_F(MainWindowTest, APathLongerThan260CharactersIsListedAndItsStreamSaved)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    fs::path folder = dir.path();
    for (const char letter : {'a', 'b', 'c'})
        folder /= std::string(100, letter);
    fs::create_directories(folder);
    const fs::path file = folder / "velmora.txt";
    const std::string bytes(36, 'Z');
    testsupport::WriteBytes(file, "main");
    testsupport::WriteBytes(testsupport::StreamPath(file, "ZZZ"), bytes);
    std::optional<testsupport::FakeKernel32> served;
    std::u16string stream = u":ZZZ:$DATA";
    if (testsupport::RunningUnderWine()) {
        stream = u":ZZZ";
        served.emplace();
        served->ServeFindStreams({{u"::$DATA", 4}, {stream, 36}});
        ads::BindStreamFunctions();
    }
    app::TADSForm form;
    form.Show();
    const std::u16string target = testsupport::U16(file);
    ASSERT_GT(target.size(), 260u);

    ASSERT_TRUE(td::Drop(form, {target}));

    auto& label = Get<forms::TLabel>(form, u"TrgLB");
    EXPECT_EQ(Target(form), target);
    EXPECT_EQ(td::Geometry(label), (forms::TBounds{8, 8, 317, 18}));
    EXPECT_GT(td::CaptionExtent(label), 317) << "the text is wider than the label, which clips it";
    EXPECT_EQ(form.StreamNames(), (Texts{u"::$DATA", stream}));
    EXPECT_EQ(form.StreamSizes(), (Sizes{4, 36}));
    EXPECT_EQ(Status(form), u"ok!");
    const SaveRun run = SaveRowInto(form, 1, folder);
    EXPECT_EQ(run.report, u"");
    EXPECT_EQ(run.buttonAtClose, u"&Ok");
    EXPECT_EQ(testsupport::ReadBytes(folder / "velmora.txt.ZZZ"), bytes);
}

} // namespace
