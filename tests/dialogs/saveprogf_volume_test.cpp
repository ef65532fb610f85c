// The progress dialog of the Windows build, under Wine, saving onto the
// suite's failing file system (tests/faults/failing_fs.cpp), which Wine
// reaches through its Z: drive: each test gets a volume of its own from a
// fixture (scripts/failing-fs.sh), named by VELMORA_FAILING_DIR. A flush
// that fails ends in a report and never in "&Ok"; a write that blocks
// leaves the window live, and Cancel ends the save at once.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/saveprogf.h"
#include "platform/forms/test_driver.h"
#include "tests/dialogs/export_fixtures.h"
#include "tests/support/forms_support.h"
#include "tests/support/probed_progress.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
namespace td = forms::testdriver;

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ProbedProgForm;
using testsupport::U16;

constexpr std::int64_t Size = 1000000;

forms::TButton& CancelBtn(const forms::TForm& form) { return testsupport::Get<forms::TButton>(form, u"CancelBtn"); }

// The failing volume this test was given, or empty.
fs::path FailingVolume()
{
    const char* dir = std::getenv("VELMORA_FAILING_DIR");
    return dir ? fs::path(dir).make_preferred() : fs::path();
}

class FailingVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        volume = FailingVolume();
        if (volume.empty() || !fs::is_directory(volume))
            GTEST_SKIP() << "no failing volume: run through ctest, whose fixture mounts one";
        plain = std::make_unique<testsupport::ScratchDir>(testsupport::PlainTestParent());
        source = plain->path() / "source.bin";
        testsupport::WriteBytes(source, bytes);
    }

    const std::string bytes = exporttest::BlockPattern(Size);
    fs::path volume;
    std::unique_ptr<testsupport::ScratchDir> plain;
    fs::path source;
};

// Every write went through; the flush (FlushFileBuffers, an fsync of the
// volume under Wine) fails.
TEST_F(FailingVolumeTest, AFlushThatFailsIsReportedAndOkNeverComes)
{
    const fs::path saved = volume / "saved.bin";
    std::u16string report;
    std::u16string button;
    td::WhenMessageBox(&report, 60000);
    const auto start = Clock::now();
    // The probe stops once the copy has ended, so that the driver's waits,
    // which come after every posted message, can act.
    ProbedProgForm form([&](ProbedProgForm& shown) {
        button = td::Caption(CancelBtn(shown));
        return button == u"&Cancel" && Clock::now() - start < std::chrono::seconds(60);
    });
    testsupport::WhenModalIs([&](forms::TForm& modal) { return &modal == &form && !report.empty(); },
                             [](forms::TForm& modal) { td::CloseBox(modal); }, 60000);
    form.Setup(U16(source), U16(saved), Size);

    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
    EXPECT_EQ(button, u"&Close");
    EXPECT_THAT(platform::ToUtf8(report), ::testing::StartsWith("Cannot write file \"" + saved.string() + "\". "));
    EXPECT_THAT(platform::ToUtf8(report),
                ::testing::EndsWith(". 1000000 of 1000000 bytes were written; the partial file is left at \"" +
                                    saved.string() + "\"."));
}

// A write that does not return: the window's loop runs on, the title says
// the destination does not answer, and Cancel closes the dialog at once.
// The volume then lets the write go (a file "release" made on it), and the
// next save is its own.
TEST_F(FailingVolumeTest, ABlockedWriteLeavesTheWindowLiveAndCancelEndsTheSaveAtOnce)
{
    const fs::path saved = volume / "saved.bin";
    int passes = 0;
    bool waiting = false;
    Clock::time_point cancelledAt;
    ProbedProgForm form([&](ProbedProgForm& shown) {
        ++passes;
        waiting = td::Caption(shown) == u"Waiting for the destination to answer\u2026";
        if (!waiting && Clock::now() - cancelledAt < std::chrono::seconds(30))
            return true;
        cancelledAt = Clock::now();
        td::Click(CancelBtn(shown));
        return false;
    });
    cancelledAt = Clock::now();
    form.Setup(U16(source), U16(saved), Size);

    const int result = form.ShowModal();
    const auto closing = Clock::now() - cancelledAt;
    testsupport::WriteBytes(volume / "release", "");

    EXPECT_EQ(result, forms::mrCancel);
    EXPECT_TRUE(waiting);
    EXPECT_GT(passes, 50);
    EXPECT_LT(closing, std::chrono::milliseconds(1000));
    const fs::path again = plain->path() / "again.bin";
    ProbedProgForm next([&](ProbedProgForm& shown) {
        if (td::Caption(CancelBtn(shown)) != u"&Ok")
            return true;
        td::Click(CancelBtn(shown));
        return false;
    });
    next.Setup(U16(source), U16(again), Size);
    EXPECT_EQ(next.ShowModal(), forms::mrOk);
    EXPECT_EQ(testsupport::ReadBytes(again), bytes);
}

} // namespace
