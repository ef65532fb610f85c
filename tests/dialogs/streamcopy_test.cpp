/*
 * Checks the copy routine and its percentage rule without a window: a recording TCopyEvents takes
 * the dialog's place. CopyStream writes on a worker thread that may run a limited number of chunks
 * ahead, while the events receive one percentage for each chunk shown. Tests use the hook after a
 * chunk to cancel, dawdle, or cut or remove the source at a known point, then compare the chunks
 * shown with the bytes in the target. Cancelling returns normally; failures arrive as exceptions
 * whose text is checked too.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/streamcopy.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/filestream.h"
#include "platform/runtime/syserror.h"
#include "tests/dialogs/export_fixtures.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using dialogs::CopyPercent;
using dialogs::CopyStream;
using exporttest::BlockPattern;
using exporttest::IsPrefix;
using exporttest::SameBytes;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::U16;
using testsupport::WriteBytes;

namespace {

// Writes `bytes` to the stream "carrier:name" of a new file in `dir`;
// returns the stream's path.
fs::path MakeStream(const ScratchDir& dir, const std::string& bytes)
{
    // The main stream holds different bytes, so a copy that read the file instead of its stream
    // would fail the comparisons.
    WriteBytes(dir.path() / "carrier.txt", "main");
    const fs::path stream = dir.path() / "carrier.txt:data";
    WriteBytes(stream, bytes);
    return stream;
}


// Its callbacks hold up the window's side of the copy, not the worker, so a hook that sleeps lets
// the worker use up its lead.
class RecordingEvents : public dialogs::TCopyEvents {
public:
    int MessagePasses = 0;
    std::vector<int> Percents;
    // The copy asks for this through CancelRequested; a test sets it from AfterChunk to stop at an
    // exact chunk.
    bool Cancel = false;
    // Runs after each chunk with the number of chunks done.
    std::function<void(std::size_t)> AfterChunk;

    // Sides reported as not answering; an ordinary copy must leave this empty.
    std::vector<dialogs::TCopySide> Waits;

    void LetMessagesThrough() override { ++MessagePasses; }
    bool CancelRequested() const override { return Cancel; }
    void ShowWaiting(dialogs::TCopySide side) override { Waits.push_back(side); }
    void ShowPercent(int percent) override
    {
        // Recorded before the hook runs, so the count passed to the hook includes the current
        // chunk and starts at 1.
        Percents.push_back(percent);
        if (AfterChunk)
            AfterChunk(Percents.size());
    }
};

// Remaining is what is still to be copied, while Percent is the share already done.
struct PercentCase {
    std::int64_t Total;
    std::int64_t Remaining;
    int Percent;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages in place of a
// dump of the struct's bytes.
void PrintTo(const PercentCase& c, std::ostream* out)
{
    *out << c.Remaining << " of " << c.Total << " left: " << c.Percent << "%";
}

class CopyPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(CopyPercentTest, TruncatesButShowsAnyProgressAsAtLeastOne)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(CopyPercent(c.Total, c.Remaining), c.Percent);
}

// One chunk of 1000000 bytes is 0.4096 %, which truncates to 0 and is raised to 1; three chunks
// are 1.2288 % and also give 1; five are 2.048 % and give 2. With 576 bytes left the share is
// 99.94 %, shown as 99, so 100 appears only when nothing remains. A total of 0 gives 0 and must
// not lead to a division by it.
INSTANTIATE_TEST_SUITE_P(Rule, CopyPercentTest,
                         ::testing::Values(PercentCase{1000000, 1000000, 0},
                                           PercentCase{1000000, 1000000 - 4096, 1},
                                           PercentCase{1000000, 1000000 - 12288, 1},
                                           PercentCase{1000000, 1000000 - 20480, 2},
                                           PercentCase{1000000, 500000, 50},
                                           PercentCase{1000000, 576, 99},
                                           PercentCase{1000000, 0, 100},
                                           PercentCase{36, 0, 100},
                                           PercentCase{100000000, 100000000 - 4096, 1},
                                           PercentCase{3, 1, 66},
                                           PercentCase{0, 0, 0}),
                         [](const auto& testInfo) {
                             // The numbers make each name unique, as GoogleTest requires, for
                             // example Total1000000_Left576_Is99.
                             const PercentCase& c = testInfo.param;
                             return "Total" + std::to_string(c.Total) + "_Left" + std::to_string(c.Remaining) +
                                    "_Is" + std::to_string(c.Percent);
                         });

// StreamSize is what the source really holds, Listed the size passed to CopyStream, and Chunks is
// Listed divided by 4096, rounded up.
struct ChunkCase {
    std::size_t StreamSize;
    std::int64_t Listed;
    std::size_t Chunks;
};

class CopyChunksTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(CopyChunksTest, CopiesTheListedBytesInChunksOf4096)
{
    REQUIRE_NTFS();
    const ChunkCase& c = GetParam();
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::string bytes = BlockPattern(c.StreamSize);
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";

    RecordingEvents events;
    CopyStream(U16(source), U16(target), c.Listed, events);

    // The expected bytes are cut at Listed, so a copy that ran on to the stream's real end would
    // fail.
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, static_cast<std::size_t>(c.Listed))));
    EXPECT_EQ(events.Percents.size(), c.Chunks);
    // Three passes a chunk, and more while a step took long.
    EXPECT_GE(events.MessagePasses, static_cast<int>(3 * c.Chunks));
    EXPECT_TRUE(events.Waits.empty());
    // Neighbours may be equal, since several chunks can share one percentage; the bar just must
    // not go back.
    EXPECT_TRUE(std::is_sorted(events.Percents.begin(), events.Percents.end()));
    // An empty copy shows no percentage, and back() on an empty vector is undefined.
    if (c.Chunks > 0) {
        EXPECT_EQ(events.Percents.back(), 100);
    }
}

// 1000000 bytes make 244 full chunks and one of 576. 4096 and 4097 lie on either side of a chunk
// boundary. The last case copies 4096 + 904 bytes and leaves the other 5000 of the stream unread.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyChunksTest,
                         ::testing::Values(ChunkCase{1000000, 1000000, 245}, ChunkCase{36, 36, 1},
                                           ChunkCase{4096, 4096, 1}, ChunkCase{4097, 4097, 2},
                                           ChunkCase{0, 0, 0},
                                           // The listed size bounds the copy, not the stream's.
                                           ChunkCase{10000, 5000, 2}));

TEST(CopyStreamTest, CancelStopsBeforeTheNextChunkAndKeepsWhatWasWritten)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    // Longer than the worker may run ahead of the window.
    const std::string bytes = BlockPattern(8 * 1024 * 1024);
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";

    RecordingEvents events;
    events.AfterChunk = [&](std::size_t chunks) { events.Cancel = chunks == 3; };
    // Cancelling is not an error: the call returns without an exception and the partial file
    // stays.
    CopyStream(U16(source), U16(target), static_cast<std::int64_t>(bytes.size()), events);

    EXPECT_EQ(events.Percents.size(), 3u);
    // The chunks shown, and at most the worker's lead beyond the third.
    const std::string kept = ReadBytes(target);
    EXPECT_GE(kept.size(), 3u * 4096);
    EXPECT_LE(kept.size(), static_cast<std::size_t>(2 + dialogs::CopyChunksAhead) * 4096);
    // The worker stops between chunks, so no part of a chunk is left at the end.
    EXPECT_EQ(kept.size() % 4096, 0u);
    EXPECT_TRUE(IsPrefix(kept, bytes));
}

TEST(CopyStreamTest, CancelWhileTheWorkerIsAheadKeepsItsLeadAndNoMore)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::string bytes = BlockPattern(8 * 1024 * 1024);
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";
    // With three chunks shown, the third still being looked at, the worker
    // may finish the lead beyond the second, and waits there.
    const std::uintmax_t lead = static_cast<std::uintmax_t>(2 + dialogs::CopyChunksAhead) * 4096;

    RecordingEvents events;
    events.AfterChunk = [&](std::size_t chunks) {
        if (chunks != 3)
            return;
        // Waits until the file has grown to the full lead. The deadline turns a worker that stops
        // short into a failed comparison instead of an endless loop.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fs::file_size(target) < lead && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Time to go further, were it allowed to.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set only after the waiting, so the worker has had time to fill its lead before it learns
        // of the cancel.
        events.Cancel = true;
    };
    CopyStream(U16(source), U16(target), static_cast<std::int64_t>(bytes.size()), events);

    EXPECT_EQ(events.Percents.size(), 3u);
    // An exact comparison, where the test before accepts a range: the worker was given time to use
    // its lead, so a shorter file is as wrong as a longer one.
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, lead)));
}

TEST(CopyStreamTest, FailureAheadOfTheWindowIsRaisedAtItsChunkWithWhatWasWritten)
{
    REQUIRE_NTFS();
    std::string noLimit;
    if (!exporttest::FileSizeLimit::Supported(&noLimit))
        GTEST_SKIP() << noLimit;
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::string bytes = BlockPattern(1000000);
    // Written before the limit is set, because the source itself is larger than the limit.
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";

    RecordingEvents events;
    // The window dawdles after its first chunk: the worker reaches the
    // limit meanwhile and stops there.
    events.AfterChunk = [&](std::size_t chunks) {
        if (chunks == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    try {
        // Declared inside the try block, so it is destroyed before the handler runs and before the
        // target is read back. It allows 409600 bytes, so chunk 101 of 245 is the one that fails.
        exporttest::FileSizeLimit limit(100 * 4096);
        CopyStream(U16(source), U16(target), 1000000, events);
        // Without this line a copy that raised nothing would go on to the checks below. An
        // exception of another type is not caught here, and GoogleTest reports it as a failure.
        FAIL() << "no error raised";
    } catch (const runtime::EWriteError& error) {
        EXPECT_THAT(error.what(), ::testing::EndsWith(". 409600 of 1000000 bytes were written; the partial file "
                                                      "is left at \"" +
                                                      target.string() + "\"."));
    }
    // Every chunk the destination took was shown, one by one, and no more.
    ASSERT_EQ(events.Percents.size(), 100u);
    // 409600 of 1000000 bytes are 40.96 %, so the last percentage shown is 40. The error has to
    // wait until the window has caught up with the worker.
    EXPECT_EQ(events.Percents.back(), dialogs::CopyPercent(1000000, 1000000 - 409600));
    EXPECT_GE(events.MessagePasses, 3 * 100);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, 100 * 4096)));
}

TEST(CopyStreamTest, MissingSourceRaisesOpenErrorAndCreatesNothing)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    // The carrier exists and just the stream is missing, so the error concerns the stream's name.
    WriteBytes(dir.path() / "carrier.txt", "main");
    const fs::path target = dir.path() / "saved.bin";

    RecordingEvents events;
    try {
        CopyStream(dir.u16("carrier.txt:missing"), U16(target), 10, events);
        FAIL() << "no error raised";
    } catch (const runtime::EFOpenError& error) {
        EXPECT_THAT(error.what(), ::testing::StartsWith("Cannot open file \""));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("carrier.txt:missing\". "));
    }
    // The source must be opened before the target is created; in the other order a failed open
    // would leave an empty file behind.
    EXPECT_FALSE(fs::exists(target));
}

TEST(CopyStreamTest, MissingDestinationFolderRaisesCreateErrorAndClosesTheSource)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path source = MakeStream(dir, BlockPattern(5000));
    const fs::path target = dir.path() / "no such folder" / "saved.bin";

    RecordingEvents events;
    try {
        CopyStream(U16(source), U16(target), 5000, events);
        FAIL() << "no error raised";
    } catch (const runtime::EFCreateError& error) {
        // The system's text is looked up the same way as in the code under test, so the comparison
        // does not depend on its wording. No count of written bytes follows, since there is no
        // partial file.
        EXPECT_EQ(error.Message(), u"Cannot create file \"" + U16(target) + u"\". " +
                                       runtime::SysErrorMessage(ERROR_PATH_NOT_FOUND));
    }
    EXPECT_FALSE(fs::exists(target.parent_path()));
    // Only an open without sharing is refused while another is held.
    EXPECT_NO_THROW(runtime::TFileStream(U16(source), runtime::TFileMode::OpenReadExclusive));
}

TEST(CopyStreamTest, SourceThatShrinksEndsTheCopyWithoutStaleBytes)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::string bytes = BlockPattern(4000000);
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";
    // Cut beyond what the worker may have read when two chunks are shown:
    // the chunk after the last whole one brings 1808 bytes.
    constexpr std::size_t whole = 2 + dialogs::CopyChunksAhead + 8;
    // The eight extra chunks keep the cut clear of the worker's reads. The cut must also stay
    // below 4000000, or the resize would not shrink the stream: that holds for up to 976 whole
    // chunks, so for a CopyChunksAhead of at most 966.
    constexpr std::size_t cut = whole * 4096 + 1808;

    RecordingEvents events;
    // With an error code the resize does not throw out of the callback. If the system refuses it,
    // the copy runs to its end and the test is skipped afterwards.
    std::error_code refused;
    events.AfterChunk = [&](std::size_t chunks) {
        if (chunks == 2)
            fs::resize_file(source, cut, refused);
    };
    try {
        CopyStream(U16(source), U16(target), 4000000, events);
        if (refused)
            GTEST_SKIP() << "the system keeps others from shrinking a source held without sharing";
        FAIL() << "no error raised";
    } catch (const runtime::EReadError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(source.filename().string() + "\". "));
        // The count includes the 1808 bytes of the short read: they were written before the error
        // was raised.
        EXPECT_THAT(error.what(), ::testing::EndsWith("Reached the end of the file. " + std::to_string(cut) +
                                                      " of 4000000 bytes were written; the partial file is "
                                                      "left at \"" +
                                                      target.string() + "\"."));
    }
    // Nothing but the source's bytes was written.
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, cut)));
    // The short piece reaches the file but is not shown as a chunk, so there are `whole`
    // percentages for `cut` bytes.
    EXPECT_EQ(events.Percents.size(), whole);
}

TEST(CopyStreamTest, SourceRemovedDuringTheCopyRaisesReadError)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    // Longer than the worker may run ahead of the window.
    const std::string bytes = BlockPattern(4000000);
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";

    RecordingEvents events;
    std::error_code refused;
    events.AfterChunk = [&](std::size_t chunks) {
        // The removal comes once two chunks have been shown, which is why at least 8192 bytes must
        // be in the target below. Deleting the carrier takes its stream along.
        if (chunks == 2)
            fs::remove(dir.path() / "carrier.txt", refused);
    };
    try {
        CopyStream(U16(source), U16(target), 4000000, events);
        if (refused)
            GTEST_SKIP() << "the system keeps others from removing a source held without sharing";
        FAIL() << "no error raised";
    } catch (const runtime::EReadError& error) {
        EXPECT_THAT(error.what(), ::testing::StartsWith("Cannot read file \"" + source.string() +
                                                        "\". The system cannot find the file specified. "));
        // The count in front of this text is left open, as it depends on how far the worker had
        // read when the file went away.
        EXPECT_THAT(error.what(), ::testing::EndsWith(" bytes were written; the partial file is left at \"" +
                                                      target.string() + "\"."));
    }
    // Reads the system still had at hand may have come through; whatever
    // was written is the stream's own beginning.
    const std::string kept = ReadBytes(target);
    EXPECT_GE(kept.size(), 2u * 4096);
    EXPECT_LT(kept.size(), bytes.size());
    EXPECT_TRUE(IsPrefix(kept, bytes));
}

TEST(CopyStreamTest, FailedWriteRaisesWriteErrorWithTheSystemText)
{
    REQUIRE_NTFS();
    std::string noLimit;
    if (!exporttest::FileSizeLimit::Supported(&noLimit))
        GTEST_SKIP() << noLimit;
    ScratchDir dir(testsupport::NtfsTestParent());
    const std::string bytes = BlockPattern(100000);
    const fs::path source = MakeStream(dir, bytes);
    const fs::path target = dir.path() / "saved.bin";

    RecordingEvents events;
    try {
        // Room for two chunks of the 25 that 100000 bytes need: the third write fails, and the
        // message must report 8192 bytes.
        exporttest::FileSizeLimit limit(2 * 4096);
        CopyStream(U16(source), U16(target), 100000, events);
        FAIL() << "no error raised";
    } catch (const runtime::EWriteError& error) {
        EXPECT_EQ(error.what(), "Cannot write file \"" + target.string() +
                                    "\". The file size exceeds the limit allowed and cannot be saved. 8192 of "
                                    "100000 bytes were written; the partial file is left at \"" +
                                    target.string() + "\".");
    }
    // The chunk that failed is not shown, so the percentages match the two chunks in the file.
    EXPECT_EQ(events.Percents.size(), 2u);
    EXPECT_TRUE(SameBytes(ReadBytes(target), bytes.substr(0, 2 * 4096)));
}

} // namespace
