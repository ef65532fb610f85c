// A save onto, or from, a volume that fails the way real ones do, on the
// suite's own file system (failing_fs.cpp): one whose close or flush
// reports that the data never arrived, one whose call does not answer,
// one that goes away while a call waits. "&Ok" comes only for bytes the
// destination took; a call that blocks never holds up the window, and
// Cancel ends the save at once.
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/forms/test_driver.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/faults/scratch_mount.h"
#include "tests/support/forms_support.h"
#include "tests/support/probed_progress.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
namespace td = forms::testdriver;

namespace {

using Clock = std::chrono::steady_clock;
using faults::CopyRun;
using faults::FailingFsOptions;
using faults::ScratchMount;
using faults::U16;
using testsupport::ProbedProgForm;

constexpr std::int64_t StreamBytes = 1000000;

forms::TButton& CancelBtn(const forms::TForm& form) { return testsupport::Get<forms::TButton>(form, u"CancelBtn"); }
int Bar(const forms::TForm& form) { return td::Position(testsupport::Get<forms::TProgressBar>(form, u"ProgBar")); }

struct RefusalCase {
    const char* name;
    const char* option;
    const char* verb;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class DestinationRefuses : public ::testing::TestWithParam<RefusalCase> {};

// Every write succeeded; the flush or the close says the data did not
// arrive, as NFS and SMB clients do.
TEST_P(DestinationRefuses, TheLastStepIsReportedAndOkNeverComes)
{
    faults::WarmUpWindows();
    ScratchMount volume(FailingFsOptions{{GetParam().option}}, testsupport::PlainTestParent());
    REQUIRE_MOUNT(volume);
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    const std::string bytes = faults::Pattern(StreamBytes);
    testsupport::WriteBytes(plain.path() / "source.bin", bytes);
    const fs::path saved = volume.root() / "saved.bin";
    const std::size_t descriptors = faults::OpenDescriptors();

    const CopyRun run = faults::RunCopy(U16(plain.path() / "source.bin"), U16(saved), StreamBytes);

    EXPECT_EQ(run.report, std::string(GetParam().verb) + " file \"" + saved.string() + "\". " +
                              faults::SystemText(ERROR_IO_DEVICE) +
                              faults::PartialFileNote(StreamBytes, StreamBytes, saved));
    EXPECT_EQ(run.buttonAtClose, "&Close");
    EXPECT_EQ(run.modalResult, forms::mrCancel);
    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Steps, DestinationRefuses,
                         ::testing::Values(RefusalCase{"close", "--fail-flush", "Cannot close"},
                                           RefusalCase{"flush", "--fail-fsync", "Cannot write"}),
                         [](const auto& test) { return std::string(test.param.name); });

enum class Side { Source, Destination };

struct BlockCase {
    const char* name;
    const char* block;  // the failing file system's --block option
    Side onVolume;      // which end of the copy the volume holds
    std::u16string waiting;
    int barWhileBlocked; // the bytes handed to the destination before the call
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

// A copy with one end on a volume whose call blocks.
class BlockedCall : public ::testing::TestWithParam<BlockCase> {
protected:
    void SetUp() override
    {
        faults::WarmUpWindows();
        volume = std::make_unique<ScratchMount>(FailingFsOptions{{GetParam().block}}, testsupport::PlainTestParent());
        REQUIRE_MOUNT(*volume);
        plain = std::make_unique<testsupport::ScratchDir>(testsupport::PlainTestParent());
        const bool sourceOnVolume = GetParam().onVolume == Side::Source;
        source = (sourceOnVolume ? volume->root() : plain->path()) / "source.bin";
        saved = (sourceOnVolume ? plain->path() : volume->root()) / "saved.bin";
        testsupport::WriteBytes(source, bytes);
    }

    const std::string bytes = faults::Pattern(StreamBytes);
    std::unique_ptr<ScratchMount> volume;
    std::unique_ptr<testsupport::ScratchDir> plain;
    fs::path source;
    fs::path saved;
};

// While the call waits, the window goes on handling its messages (the
// probe runs from them), says which end does not answer, and shows the
// bytes the destination took; Cancel closes it at once, the call still
// waiting. The call that returns later closes its own files and touches
// nothing else: a save after it is its own.
TEST_P(BlockedCall, TheWindowStaysLiveAndCancelEndsTheSaveAtOnce)
{
    const std::size_t descriptors = faults::OpenDescriptors();
    int passesWhileBlocked = 0;
    bool blockedAtCancel = false;
    int barAtCancel = -1;
    Clock::time_point cancelledAt;
    ProbedProgForm form([&](ProbedProgForm& shown) {
        if (!volume->CallBlocked())
            return true;
        ++passesWhileBlocked;
        if (td::Caption(shown) != GetParam().waiting)
            return true;
        barAtCancel = Bar(shown);
        blockedAtCancel = volume->CallBlocked();
        cancelledAt = Clock::now();
        td::Click(CancelBtn(shown));
        return false;
    });
    form.Setup(U16(source), U16(saved), StreamBytes);
    // A Cancel that does not end the wait fails the test, rather than
    // leaving it in the blocked call for good.
    std::promise<void> ended;
    std::thread watchdog([&volume = *volume, done = ended.get_future()] {
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout)
            volume.ReleaseBlockedCall();
    });

    const int result = form.ShowModal();
    const auto closing = Clock::now() - cancelledAt;
    ended.set_value();
    watchdog.join();

    EXPECT_EQ(result, forms::mrCancel);
    EXPECT_TRUE(blockedAtCancel);
    EXPECT_LT(closing, std::chrono::milliseconds(1000));
    // The name appears after some seconds of waiting, the window live all
    // along: many passes of its loop.
    EXPECT_GT(passesWhileBlocked, 50);
    EXPECT_EQ(barAtCancel, GetParam().barWhileBlocked);

    volume->ReleaseBlockedCall();
    EXPECT_TRUE(td::WaitUntil([&] { return faults::OpenDescriptors() == descriptors; }, 5000))
        << "the worker closes its files once its call returns";
    const std::string kept = testsupport::ReadBytes(saved);
    EXPECT_EQ(kept, bytes.substr(0, kept.size())) << "what was written stays, in place";

    const fs::path again = plain->path() / "again.bin";
    const CopyRun next = faults::RunCopy(U16(source), U16(again), StreamBytes);
    EXPECT_TRUE(next.report.empty()) << next.report;
    EXPECT_EQ(next.buttonAtClose, "&Ok");
    EXPECT_EQ(testsupport::ReadBytes(again), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BlockedCall,
    ::testing::Values(
        BlockCase{"write", "--block=write@65536", Side::Destination, u"Waiting for the destination to answer\u2026", 6},
        // 48 chunks make 19 %, 49 make 20 %: the bar tells exactly which
        // chunks the destination took, the copy's thread ahead or not.
        BlockCase{"write_at_a_step_of_the_bar", "--block=write@196608", Side::Destination,
                  u"Waiting for the destination to answer\u2026", 19},
        BlockCase{"flush", "--block=fsync", Side::Destination, u"Waiting for the destination to answer\u2026", 100},
        BlockCase{"read", "--block=read@65536", Side::Source, u"Waiting for the source to answer\u2026", 6}),
    [](const auto& test) { return std::string(test.param.name); });

// The volume goes away while a write waits: the call fails as the
// connection to the volume is cut, and the report says so, with what is
// left of the file.
TEST(VolumeGoneWhileACallWaits, EndsInTheSystemsReportWithThePartialFile)
{
    faults::WarmUpWindows();
    ScratchMount volume(FailingFsOptions{{"--block=write@65536"}}, testsupport::PlainTestParent());
    REQUIRE_MOUNT(volume);
    testsupport::ScratchDir plain(testsupport::PlainTestParent());
    testsupport::WriteBytes(plain.path() / "source.bin", faults::Pattern(StreamBytes));
    const fs::path saved = volume.root() / "saved.bin";

    const CopyRun run = faults::RunCopyWhen(
        U16(plain.path() / "source.bin"), U16(saved), StreamBytes, [&] { return volume.CallBlocked(); },
        [&] { volume.KillDaemon(); });

    EXPECT_EQ(run.report, "Cannot write file \"" + saved.string() + "\". " +
                              faults::SystemText(ERROR_CONNECTION_ABORTED) +
                              faults::PartialFileNote(65536, StreamBytes, saved));
    EXPECT_EQ(run.buttonAtClose, "&Close");
    EXPECT_EQ(run.modalResult, forms::mrCancel);
}

} // namespace
