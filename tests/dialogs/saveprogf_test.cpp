#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "dialogs/saveprogf.h"
#include "platform/runtime/filestream.h"
#include "tests/dialogs/export_fixtures.h"
#include "tests/support/modal.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using dialogs::TSaveProgForm;
using exporttest::BlockPattern;
using exporttest::IsPrefix;
using exporttest::SameBytes;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::U16;
using testsupport::WriteBytes;

namespace {


// A form on a stream of the volume: "carrier.txt:data" holding `bytes`,
// saved as "saved.bin" beside it.
class SaveProgFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS();
        dir = std::make_unique<ScratchDir>(testsupport::NtfsTestParent());
        carrier = dir->path() / "carrier.txt";
        source = dir->path() / "carrier.txt:data";
        target = dir->path() / "saved.bin";
    }

    void MakeSource(const std::string& bytes)
    {
        WriteBytes(carrier, "main");
        WriteBytes(source, bytes);
    }

    // Sets up `form` for `size` bytes and shows it modally.
    int Run(TSaveProgForm& form, std::int64_t size)
    {
        form.Setup(U16(source), U16(target), size);
        return form.ShowModal();
    }

    static bool Finished(const TSaveProgForm& form) { return form.CancelBtn->text() == "&Ok"; }

    // Presses the button once the copy has ended, keeping what was shown.
    void AcknowledgeWhenFinished(TSaveProgForm& form)
    {
        testsupport::WhenModalIs([&](QWidget*) { return Finished(form); },
                                 [&](QWidget*) {
                                     barAtEnd = form.ProgBar->value();
                                     QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
                                 });
    }

    std::unique_ptr<ScratchDir> dir;
    fs::path carrier, source, target;
    int barAtEnd = -1;
};

struct CompleteCase {
    std::size_t Size;
    int Bar;
};

class SaveProgFormCompleteTest : public SaveProgFormTest,
                                 public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(SaveProgFormCompleteTest, CopiesEveryByteThenOkClosesWithOne)
{
    const std::string bytes = BlockPattern(GetParam().Size);
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    AcknowledgeWhenFinished(form);

    EXPECT_EQ(Run(form, static_cast<std::int64_t>(bytes.size())), forms::mrOk);
    EXPECT_EQ(barAtEnd, GetParam().Bar);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
}

// A stream of 0 bytes gives an empty file at once, the bar staying at 0.
INSTANTIATE_TEST_SUITE_P(Sizes, SaveProgFormCompleteTest,
                         ::testing::Values(CompleteCase{1000000, 100}, CompleteCase{36, 100},
                                           CompleteCase{0, 0}));

TEST_F(SaveProgFormTest, LargeStreamShowsOneAfterItsFirstChunk)
{
    WriteBytes(carrier, "main");
    WriteBytes(source, "");
    fs::resize_file(source, 100000000);
    TSaveProgForm form(nullptr);
    int firstShown = -1;
    std::uintmax_t writtenThen = 0;
    QObject::connect(form.ProgBar, &QProgressBar::valueChanged, &form, [&](int value) {
        if (firstShown >= 0)
            return;
        firstShown = value;
        writtenThen = fs::file_size(target);
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    });

    EXPECT_EQ(Run(form, 100000000), forms::mrCancel);
    EXPECT_EQ(firstShown, 1);
    EXPECT_EQ(writtenThen, 4096u);
}

TEST_F(SaveProgFormTest, CancelDuringTheCopyClosesWithTwoAndKeepsThePartialFile)
{
    const std::string bytes = BlockPattern(1000000);
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    QObject::connect(form.ProgBar, &QProgressBar::valueChanged, &form, [&](int value) {
        if (value == 10)
            QTimer::singleShot(0, form.CancelBtn, [&] { QTest::mouseClick(form.CancelBtn, Qt::LeftButton); });
    });

    EXPECT_EQ(Run(form, 1000000), forms::mrCancel);
    const std::string kept = ReadBytes(target);
    EXPECT_GE(kept.size(), 100000u);
    EXPECT_LT(kept.size(), bytes.size());
    EXPECT_EQ(kept.size() % 4096, 0u);
    EXPECT_TRUE(IsPrefix(kept, bytes));
}

TEST_F(SaveProgFormTest, CloseBoxDuringTheCopyTakesEffectAfterIt)
{
    const std::string bytes = BlockPattern(1000000);
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    QObject::connect(form.ProgBar, &QProgressBar::valueChanged, &form, [&](int value) {
        if (value == 10)
            QTimer::singleShot(0, &form, [&] { form.close(); });
    });

    EXPECT_EQ(Run(form, 1000000), forms::mrCancel);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes));
}

// The dialog after a failed copy: the report shown, the button still
// "&Cancel", which then closes it.
class SaveProgFormFailureTest : public SaveProgFormTest {
protected:
    int RunExpectingReport(TSaveProgForm& form, std::int64_t size)
    {
        testsupport::WhenMessageBox(&report);
        testsupport::WhenModalIs([&](QWidget* modal) { return modal == &form && !report.isEmpty(); },
                                 [&](QWidget*) {
                                     finishedAfterReport = Finished(form);
                                     QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
                                 });
        return Run(form, size);
    }

    QString report;
    bool finishedAfterReport = true;
};

TEST_F(SaveProgFormFailureTest, MissingDestinationFolderReportsAndCreatesNothing)
{
    MakeSource(BlockPattern(5000));
    target = dir->path() / "no such folder" / "saved.bin";
    TSaveProgForm form(nullptr);

    EXPECT_EQ(RunExpectingReport(form, 5000), forms::mrCancel);
    EXPECT_EQ(report.toStdString(),
              "Cannot create file \"" + target.string() + "\". The system cannot find the path specified");
    EXPECT_FALSE(finishedAfterReport);
    EXPECT_EQ(form.ProgBar->value(), 0);
    EXPECT_FALSE(fs::exists(target.parent_path()));
    EXPECT_NO_THROW(runtime::TFileStream(U16(source), runtime::TFileMode::OpenReadExclusive));
}

TEST_F(SaveProgFormFailureTest, CloseBoxClosesTheDialogAfterAFailure)
{
    MakeSource(BlockPattern(5000));
    target = dir->path() / "no such folder" / "saved.bin";
    TSaveProgForm form(nullptr);
    testsupport::WhenMessageBox(&report);
    testsupport::WhenModalIs([&](QWidget* modal) { return modal == &form && !report.isEmpty(); },
                             [&](QWidget*) { form.close(); });

    EXPECT_EQ(Run(form, 5000), forms::mrCancel);
}

struct ChangeCase {
    const char* Name;
    // Changes the source after the bar first moves.
    std::function<void(const fs::path& carrier, const fs::path& source)> Change;
    const char* ReportEnd;
};

class SaveProgFormSourceChangeTest : public SaveProgFormFailureTest,
                                     public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SaveProgFormSourceChangeTest, ReportsTheFailureAndNeverShowsOk)
{
    const std::string bytes = BlockPattern(1000000);
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    bool changed = false;
    QObject::connect(form.ProgBar, &QProgressBar::valueChanged, &form, [&](int) {
        if (!std::exchange(changed, true))
            GetParam().Change(carrier, source);
    });

    EXPECT_EQ(RunExpectingReport(form, 1000000), forms::mrCancel);
    EXPECT_THAT(report.toStdString(), ::testing::StartsWith("Cannot read file \""));
    EXPECT_THAT(report.toStdString(), ::testing::EndsWith(GetParam().ReportEnd));
    EXPECT_FALSE(finishedAfterReport);
    const std::string kept = ReadBytes(target);
    EXPECT_TRUE(IsPrefix(kept, bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SaveProgFormSourceChangeTest,
    ::testing::Values(
        ChangeCase{"Shrunk", [](const fs::path&, const fs::path& source) { fs::resize_file(source, 20000); },
                   ": 20000 of 1000000 bytes were copied."},
        ChangeCase{"Removed", [](const fs::path& carrier, const fs::path&) { fs::remove(carrier); },
                   "The system cannot find the file specified"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(SaveProgFormFailureTest, FailedWriteIsReported)
{
    const std::string bytes = BlockPattern(100000);
    MakeSource(bytes);
    TSaveProgForm form(nullptr);
    {
        exporttest::FileSizeLimit limit(2 * 4096);
        EXPECT_EQ(RunExpectingReport(form, 100000), forms::mrCancel);
    }
    EXPECT_EQ(report.toStdString(), "Cannot write file \"" + target.string() +
                                        "\". The file size exceeds the limit allowed and cannot be saved");
    EXPECT_FALSE(finishedAfterReport);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, 2 * 4096)));
}

TEST(SaveProgFormLookTest, CaptionRangeAndFixedSize)
{
    TSaveProgForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Save....");
    EXPECT_EQ(form.ProgBar->minimum(), 0);
    EXPECT_EQ(form.ProgBar->maximum(), 100);
    EXPECT_EQ(form.CancelBtn->text(), "&Cancel");
    EXPECT_EQ(form.minimumSize(), QSize(389, 70));
    EXPECT_EQ(form.maximumSize(), QSize(389, 70));
}

} // namespace
