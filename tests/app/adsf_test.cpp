#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/runtime/exceptions.h"
#include "platform/forms/native.h"
#include "platform/shell.h"
#include "platform/shell_testseam.h"
#include "platform/testseam.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"
#include "tests/support/drop.h"
#include "tests/support/held_open.h"
#include "tests/support/modal.h"
#include "tests/support/test_volume.h"
#include "tests/support/stream_binding.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using Texts = std::vector<std::u16string>;
using Sizes = std::vector<std::int64_t>;

std::u16string U16(const QString& text) { return text.toStdU16String(); }

Texts Rows(const app::TADSForm& form)
{
    Texts rows;
    for (int i = 0; i < form.ADSLBox->count(); ++i)
        rows.push_back(U16(form.ADSLBox->item(i)->text()));
    return rows;
}

std::u16string Status(const app::TADSForm& form) { return U16(form.StsBar->currentMessage()); }
std::u16string Target(const app::TADSForm& form) { return U16(form.TrgLB->text()); }

// The program binds the find-stream functions before its window exists;
// so does every test here, and it undoes what it changed.
class MainWindowTest : public ::testing::Test {
protected:
    testsupport::StreamFunctionsBound bound_;
};

// ---- The window as it starts ------------------------------------------

struct ControlCase {
    const char* name;
    const char* kind;
    QRect geometry;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlLayoutTest : public MainWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlLayoutTest, SitsWhereTheFormPutsIt)
{
    app::TADSForm form;
    const auto* control = form.findChild<QWidget*>(GetParam().name);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->inherits(GetParam().kind));
    EXPECT_EQ(control->parentWidget(), &form);
    EXPECT_EQ(control->geometry(), GetParam().geometry);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlLayoutTest,
    ::testing::Values(ControlCase{"TrgLB", "QLabel", QRect(8, 8, 317, 18)},
                      ControlCase{"ADSLBox", "QListWidget", QRect(3, 32, 328, 204)},
                      ControlCase{"UseAPICBox", "QCheckBox", QRect(8, 244, 159, 17)},
                      ControlCase{"MakeBtn", "QPushButton", QRect(203, 242, 122, 19)},
                      ControlCase{"StsBar", "QStatusBar", QRect(0, 267, 333, 19)}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(MainWindowTest, StartsWithItsCaptionsAnEmptyListAndABlankStatus)
{
    app::TADSForm form;
    EXPECT_EQ(form.windowTitle(), "Velmora");
    EXPECT_EQ(form.TrgLB->text(), "drop any file");
    EXPECT_EQ(form.UseAPICBox->text(), "Use FindXXXStreamW API");
    EXPECT_EQ(form.MakeBtn->text(), "Make test datafile");
    EXPECT_EQ(form.ADSLBox->count(), 0);
    EXPECT_TRUE(form.StsBar->currentMessage().isEmpty());
    EXPECT_TRUE(form.StreamNames().empty());
    EXPECT_TRUE(form.StreamSizes().empty());
    EXPECT_EQ(form.font().family(), "Tahoma");
    EXPECT_EQ(form.font().pointSize(), 9);
    EXPECT_TRUE(form.acceptDrops());
}

TEST_F(MainWindowTest, ControlsKeepTheirFormSettings)
{
    app::TADSForm form;
    EXPECT_EQ(form.ADSLBox->selectionMode(), QAbstractItemView::SingleSelection);
    // A path is shown as it is, never read as markup, and is clipped.
    EXPECT_EQ(form.TrgLB->textFormat(), Qt::PlainText);
    EXPECT_FALSE(form.TrgLB->wordWrap());
    EXPECT_FALSE(form.StsBar->isSizeGripEnabled());
}

TEST_F(MainWindowTest, CaptionsFitTheirControls)
{
    app::TADSForm form;
    EXPECT_LE(form.UseAPICBox->sizeHint().width(), form.UseAPICBox->width());
    EXPECT_LE(form.MakeBtn->sizeHint().width(), form.MakeBtn->width());
    EXPECT_LE(form.TrgLB->sizeHint().width(), form.TrgLB->width());
}

TEST_F(MainWindowTest, HasAFixedClientAreaWithoutMinimizeOrMaximize)
{
    app::TADSForm form;
    EXPECT_EQ(form.size(), QSize(333, 286));
    EXPECT_EQ(form.minimumSize(), QSize(333, 286));
    EXPECT_EQ(form.maximumSize(), QSize(333, 286));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(MainWindowTest, TabOrderRunsListCheckBoxButton)
{
    app::TADSForm form;
    std::vector<QWidget*> order;
    for (QWidget* w = form.ADSLBox; order.size() < 4; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled())
            order.push_back(w);
    EXPECT_EQ(order, (std::vector<QWidget*>{form.ADSLBox, form.UseAPICBox, form.MakeBtn, form.ADSLBox}));
}

TEST_F(MainWindowTest, IsCentredOnTheScreenWhenShown)
{
    app::TADSForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint screenCentre = form.screen()->availableGeometry().center();
    const QPoint offset = form.frameGeometry().center() - screenCentre;
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(MainWindowTest, EnterInTheListDoesNotPressTheButton)
{
    app::TADSForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ADSLBox->setFocus();
    QSignalSpy clicks(form.MakeBtn, &QPushButton::clicked);
    QTest::keyClick(form.ADSLBox, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(MainWindowTest, ClosingTheWindowClosesIt)
{
    app::TADSForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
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
    platform::testseam::SetReportedVersion(GetParam().major, GetParam().minor);
    app::TADSForm form;
    EXPECT_EQ(form.UseAPICBox->isEnabled(), GetParam().boxOn);
    EXPECT_EQ(form.UseAPICBox->isChecked(), GetParam().boxOn);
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
        form_.UseAPICBox->setChecked(GetParam());
    }

    // A file with a main stream of 16 bytes and three named streams.
    std::u16string MakeFileWithStreams(const std::string& name)
    {
        const fs::path file = dir_.path() / name;
        testsupport::WriteBytes(file, std::string(16, 'm'));
        testsupport::WriteBytes(file.string() + ":ZZZ", std::string(36, 'Z'));
        testsupport::WriteBytes(file.string() + ":binary", std::string(100000, '\1'));
        testsupport::WriteBytes(file.string() + ":雲海石灯", std::string(22, 'k'));
        return dir_.u16(name);
    }

    std::u16string MakeFolder(const std::string& name)
    {
        fs::create_directory(dir_.path() / name);
        return dir_.u16(name);
    }

    void Drop(const Texts& paths) { ASSERT_TRUE(testsupport::DropFiles(form_, paths)); }

    ScratchDir dir_{testsupport::NtfsTestParent()};
    app::TADSForm form_;
};

TEST_P(DropTest, AFileListsEveryStreamWithItsSize)
{
    const std::u16string file = MakeFileWithStreams("velmora.txt");
    Drop({file});
    EXPECT_EQ(Target(form_), file);
    EXPECT_EQ(Rows(form_), (Texts{u"name=<::$DATA>, size=16", u"name=<:binary:$DATA>, size=100000",
                                  u"name=<:ZZZ:$DATA>, size=36", u"name=<:雲海石灯:$DATA>, size=22"}));
    EXPECT_EQ(form_.StreamNames(), (Texts{u"::$DATA", u":binary:$DATA", u":ZZZ:$DATA", u":雲海石灯:$DATA"}));
    EXPECT_EQ(form_.StreamSizes(), (Sizes{16, 100000, 36, 22}));
    EXPECT_EQ(Status(form_), u"ok!");
    EXPECT_EQ(form_.ADSLBox->visualItemRect(form_.ADSLBox->item(0)).height(), 14);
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
        form_.UseAPICBox->setChecked(false);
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
    ASSERT_TRUE(testsupport::DropFiles(form_, {file_}));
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
    ASSERT_TRUE(testsupport::DropFiles(form_, {file_}));
    EXPECT_EQ(Rows(form_), Texts{u"name=<::$DATA>, size=4"});
    EXPECT_EQ(form_.StreamNames(), Texts{u"::$DATA"});
    EXPECT_EQ(Status(form_), u"err(1117):The request could not be performed because of an I/O device error");
}

TEST_F(MainWindowTest, AMissingFindNextStreamStopsAfterTheFirstRowWithItsError)
{
    REQUIRE_NTFS();
    platform::testseam::HideExport("FindNextStreamW");
    ads::BindStreamFunctions();
    ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "12345");
    testsupport::WriteBytes(dir.path() / "f.txt:more", "x");
    app::TADSForm form;
    ASSERT_TRUE(form.UseAPICBox->isChecked());
    ASSERT_TRUE(testsupport::DropFiles(form, {dir.u16("f.txt")}));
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
    QString shown;
    testsupport::WhenMessageBox(&shown);
    ASSERT_TRUE(testsupport::DropFiles(form_, {file_}));
    EXPECT_EQ(shown, "the list could not take the row");

    // The file is no longer open: nobody else holds it.
    const HANDLE exclusive = CreateFileW(platform::Wide(file_), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(exclusive);

    ads::Kernel32() = ads::SystemKernel32();
    ASSERT_TRUE(testsupport::DropFiles(form_, {file_}));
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
    ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt", "1");
    app::TADSForm form;
    ASSERT_TRUE(testsupport::DropFiles(form, {dir.u16("f.txt")}));
    const std::size_t unfinished = platform::testseam::UnfinishedDropHandles();

    form.PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(forms::NewDropHandle(GetParam())));
    forms::TApplication::ProcessMessages();

    EXPECT_EQ(platform::testseam::UnfinishedDropHandles(), unfinished);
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
        file_ = dir_.path() / "velmora.txt";
        fs::create_directory(out_);
        testsupport::WriteBytes(file_, "main");
        testsupport::WriteBytes(file_.string() + ":binary", binary_);
        testsupport::WriteBytes(file_.string() + ":ZZZ", std::string(36, 'Z'));
        form_.show();
        ASSERT_TRUE(testsupport::DropFiles(form_, {dir_.u16("velmora.txt")}));
    }

    int RowOf(const std::u16string& name) const
    {
        const Texts& names = form_.StreamNames();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    // Selects the row and double-clicks it, as the user does.
    void DoubleClickRow(int row)
    {
        const QPoint at = form_.ADSLBox->visualItemRect(form_.ADSLBox->item(row)).center();
        QTest::mouseClick(form_.ADSLBox->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form_.ADSLBox->viewport(), Qt::LeftButton, {}, at);
    }

    // Runs `act`; true when a modal window opened meanwhile (it is closed).
    static bool OpensAWindow(const std::function<void()>& act)
    {
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        act();
        forms::TApplication::ProcessMessages();
        return opened;
    }

    static dialogs::TSaveForm* SaveForm(QWidget* modal) { return dynamic_cast<dialogs::TSaveForm*>(modal); }
    static dialogs::TSaveProgForm* ProgressForm(QWidget* modal)
    {
        return dynamic_cast<dialogs::TSaveProgForm*>(modal);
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
        std::ofstream grow(file_.string() + ":binary", std::ios::binary | std::ios::app);
        grow << std::string(500, 'x');
    }
    QString shownName, proposed;
    int finalBar = -1;
    testsupport::WhenModalIs(SaveForm, [&](QWidget* modal) {
        auto* save = SaveForm(modal);
        shownName = save->ADSNameLB->text();
        proposed = save->NameEd->text();
        save->FolderEd->setText(QString::fromStdString(out_.string()));
        save->SaveBtn->click();
    });
    testsupport::WhenModalIs(
        [](QWidget* modal) { return ProgressForm(modal) && ProgressForm(modal)->CancelBtn->text() == "&Ok"; },
        [&](QWidget* modal) {
            finalBar = ProgressForm(modal)->ProgBar->value();
            ProgressForm(modal)->CancelBtn->click();
        });

    DoubleClickRow(RowOf(u":binary:$DATA"));

    EXPECT_EQ(shownName, "velmora.txt:binary:$DATA");
    EXPECT_EQ(proposed, "velmora.txt.binary");
    EXPECT_EQ(finalBar, 100);
    const std::string saved = testsupport::ReadBytes(out_ / "velmora.txt.binary");
    EXPECT_EQ(saved.size(), binary_.size());
    EXPECT_TRUE(saved == binary_);
}

TEST_F(SaveStreamTest, CancellingTheSaveDialogCopiesNothing)
{
    testsupport::WhenModalIs(SaveForm, [&](QWidget* modal) {
        auto* save = SaveForm(modal);
        save->FolderEd->setText(QString::fromStdString(out_.string()));
        save->CancelBtn->click();
    });
    bool progressShown = false;
    QTimer progressWatch;
    QObject::connect(&progressWatch, &QTimer::timeout, [&] {
        if (QWidget* progress = ProgressForm(QApplication::activeModalWidget())) {
            progressShown = true;
            progress->close();
        }
    });
    progressWatch.start(5);

    DoubleClickRow(RowOf(u":ZZZ:$DATA"));

    EXPECT_FALSE(progressShown);
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(SaveStreamTest, TheMainStreamIsNotSaved)
{
    EXPECT_FALSE(OpensAWindow([&] { DoubleClickRow(RowOf(u"::$DATA")); }));
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(SaveStreamTest, ADoubleClickInAnEmptyListDoesNothing)
{
    fs::create_directory(dir_.path() / "plain");
    ASSERT_TRUE(testsupport::DropFiles(form_, {dir_.u16("plain")}));
    ASSERT_EQ(form_.ADSLBox->count(), 0);
    EXPECT_FALSE(OpensAWindow([&] {
        QTest::mouseDClick(form_.ADSLBox->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    }));
}

} // namespace
