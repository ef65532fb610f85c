// The backup walk fed with byte sequences that no volume produces.
#include <gtest/gtest.h>

#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"
#include "tests/streams/listing.h"
#include "tests/support/fake_kernel32.h"

namespace {

using streamstest::ListStreams;
using streamstest::Stream;
using testsupport::BackupScript;
using testsupport::FakeKernel32;
using testsupport::NameBytes;
using testsupport::StreamHead;

// Differs from the codes the tests expect for bad data, a failed seek and the end of the walk, so
// it cannot be mistaken for one of them.
constexpr DWORD SomeSystemError = ERROR_IO_DEVICE;

// ForceBackupRead is global, so TearDown resets it; otherwise later tests in the same process
// would take the backup path too. The fake is a member, built before SetUp and destroyed after
// TearDown.
class BackupWalk : public ::testing::Test {
protected:
    void SetUp() override { ads::ForceBackupRead = true; }
    void TearDown() override { ads::ForceBackupRead = false; }

    FakeKernel32 fake;
};

TEST_F(BackupWalk, ReportsDataStreamsAndPassesOverOtherRecordsWithOneSeekEach)
{
    // 5 GiB does not fit in 32 bits: cut to a DWORD it would become 1 GiB, so this size exposes a
    // lost high half in the listing and in the seek.
    const std::int64_t fiveGiB = std::int64_t{5} << 30;
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", fiveGiB)
                               .Record(BACKUP_EA_DATA, u"", 64)
                               .Record(BACKUP_SECURITY_DATA, u"", 100)
                               .Record(BACKUP_ALTERNATE_DATA, u":ZZZ:$DATA", 36)
                               .Record(BACKUP_OBJECT_ID, u"", 64)
                               .Record(BACKUP_ALTERNATE_DATA, u":雲海石灯:$DATA", 22));

    const auto listing = ListStreams(u"item");

    EXPECT_TRUE(listing.found);
    EXPECT_FALSE(listing.usedFindStreamApi);
    // Only the data records appear, and the nameless main one is given the name "::$DATA".
    EXPECT_EQ(listing.streams,
              (std::vector<Stream>{{u"::$DATA", fiveGiB}, {u":ZZZ:$DATA", 36}, {u":雲海石灯:$DATA", 22}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
    std::vector<std::uint64_t> seeks;
    for (const auto& seek : fake.seeks())
        seeks.push_back(seek.requested);
    // All six records are passed by a seek of exactly their size, the unreported ones and the last
    // one included, and no data byte is read.
    EXPECT_EQ(seeks, (std::vector<std::uint64_t>{std::uint64_t{5} << 30, 64, 100, 36, 64, 22}));
    EXPECT_EQ(fake.dataBytesRead(), 0u);
}

TEST_F(BackupWalk, ZeroLengthStreamsCauseNoSeek)
{
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 0)
                               .Record(BACKUP_ALTERNATE_DATA, u":empty:$DATA", 0)
                               .Record(BACKUP_OBJECT_ID, u"", 0)
                               .Record(BACKUP_ALTERNATE_DATA, u":last:$DATA", 3));

    const auto listing = ListStreams(u"item");

    EXPECT_EQ(listing.streams,
              (std::vector<Stream>{{u"::$DATA", 0}, {u":empty:$DATA", 0}, {u":last:$DATA", 3}}));
    // Of four records only the last has data, so its 3 bytes account for the only seek.
    ASSERT_EQ(fake.seeks().size(), 1u);
    EXPECT_EQ(fake.seeks()[0].requested, 3u);
}

TEST_F(BackupWalk, AlternateStreamWithEmptyNameIsReportedWithEmptyName)
{
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 3)
                               .Record(BACKUP_ALTERNATE_DATA, u"", 7)
                               .Record(BACKUP_ALTERNATE_DATA, u":a:$DATA", 2));

    const auto listing = ListStreams(u"item");

    // Only a BACKUP_DATA record gets the name "::$DATA"; an alternate stream without a name keeps
    // its empty one, and the walk goes on after it.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 3}, {u"", 7}, {u":a:$DATA", 2}}));
    EXPECT_EQ(listing.lastError, ERROR_HANDLE_EOF);
}

TEST_F(BackupWalk, LongerNameReplacesTheBufferAndAShorterOneReusesItZeroed)
{
    // 1 + 400 + 6 = 407 characters, which take 814 bytes; NameBufSize counts bytes, not
    // characters.
    const std::u16string longName = u":" + std::u16string(400, u'L') + u":$DATA";
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_ALTERNATE_DATA, longName, 1)
                               .Record(BACKUP_ALTERNATE_DATA, u":b:$DATA", 2));
    ads::TFindStreamData data;

    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));
    EXPECT_EQ(data.Name, longName);
    EXPECT_EQ(data.NameBufSize, longName.size() * 2);
    const WCHAR* grown = data.NameBuf;

    ASSERT_TRUE(ads::AdsFindNext(data));
    EXPECT_EQ(data.Name, u":b:$DATA");
    // The same pointer and the same capacity show that the larger buffer was kept, while the exact
    // name above shows that no 'L' of the longer name is left behind the shorter one.
    EXPECT_EQ(data.NameBuf, grown);
    EXPECT_EQ(data.NameBufSize, longName.size() * 2);
    EXPECT_TRUE(ads::AdsFindClose(data));
}

struct NameSizeCase {
    DWORD nameBytes;
    bool accepted;
};

void PrintTo(const NameSizeCase& c, std::ostream* os) { *os << c.nameBytes << " bytes"; }

// Has no fixture members, so the test makes its own fake and switches ForceBackupRead itself.
class AnnouncedNameSize : public ::testing::TestWithParam<NameSizeCase> {};

// Names up to the longest path the system handles are read; a head that
// announces more is corrupt data, refused before any buffer is grown.
TEST_P(AnnouncedNameSize, IsReadUpToTheLongestPathAndRefusedBeyond)
{
    const auto [nameBytes, accepted] = GetParam();
    FakeKernel32 fake;
    ads::ForceBackupRead = true;
    // An accepted size gets a name of that length, 65534 / 2 = 32767 characters. For a refused
    // size four characters are enough, as the walk must stop at the head.
    const std::u16string name(accepted ? nameBytes / 2 : 4, u'n');
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 1)
                               .Bytes(StreamHead(BACKUP_ALTERNATE_DATA, 2, nameBytes) + NameBytes(name))
                               .Data(2));
    ads::TFindStreamData data;
    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));

    EXPECT_EQ(ads::AdsFindNext(data), accepted);

    if (accepted) {
        // Compared inside EXPECT_TRUE so that a failure prints the length and not 32767
        // characters.
        EXPECT_TRUE(data.Name == name) << "a name of " << data.Name.size() << " characters";
    } else {
        EXPECT_EQ(ads::Kernel32().GetLastError(), ERROR_INVALID_DATA);
        // The buffer may not have grown past 296 bytes for a name that was refused.
        EXPECT_LE(data.NameBufSize, 296u);
    }
    EXPECT_TRUE(ads::AdsFindClose(data));
    ads::ForceBackupRead = false;
}

// 65534 bytes are 32767 characters, and 65536 is one character more. The two largest sizes would
// be negative as signed 32-bit numbers, and adding 2 to 0xFFFFFFFF wraps to 1, so they catch a
// check or an allocation that overflows.
INSTANTIATE_TEST_SUITE_P(Sizes, AnnouncedNameSize,
                         ::testing::Values(NameSizeCase{65534, true}, NameSizeCase{65536, false},
                                           NameSizeCase{0x80000000u, false}, NameSizeCase{0xFFFFFFFFu, false}));

// The parameters are how many bytes of the second head arrive and which error code the system has
// left.
class ShortHead : public ::testing::TestWithParam<std::tuple<int, DWORD>> {};

// A head cut short ends the walk with the system's reason; where the system
// left none, the invalid data is the reason, never success.
TEST_P(ShortHead, EndsTheWalkWithTheReasonTheSystemLeft)
{
    const auto [headBytes, leftBySystem] = GetParam();
    FakeKernel32 fake;
    ads::ForceBackupRead = true;
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 5)
                               .Bytes(StreamHead(BACKUP_ALTERNATE_DATA, 1, 4).substr(0, headBytes)));
    ads::TFindStreamData data;

    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));
    // Set after the first step, so that nothing done there can replace the code before the short
    // read.
    ads::Kernel32().SetLastError(leftBySystem);
    EXPECT_FALSE(ads::AdsFindNext(data));
    EXPECT_EQ(ads::Kernel32().GetLastError(), leftBySystem == ERROR_SUCCESS ? ERROR_INVALID_DATA : leftBySystem);
    EXPECT_TRUE(ads::AdsFindClose(data));
    ads::ForceBackupRead = false;
}

// A head without its name is 20 bytes long and Range leaves out its upper bound, so the lengths
// run from 1 to 19; with two error codes that makes 38 cases.
INSTANTIATE_TEST_SUITE_P(OneToNineteenBytes, ShortHead,
                         ::testing::Combine(::testing::Range(1, 20),
                                            ::testing::Values(ERROR_SUCCESS, SomeSystemError)));

TEST_F(BackupWalk, ShortHeadAsFirstRecordFailsTheFirstStep)
{
    // 7 of the head's 20 bytes, with no complete record before them, so there is nothing to
    // report.
    fake.ServeBackupStream(BackupScript().Bytes(StreamHead(BACKUP_DATA, 1, 0).substr(0, 7)));
    ads::Kernel32().SetLastError(SomeSystemError);

    const auto listing = ListStreams(u"item");

    EXPECT_FALSE(listing.found);
    EXPECT_EQ(listing.lastError, SomeSystemError);
    // The record must end up closed although the first step failed.
    EXPECT_TRUE(listing.closed);
}

TEST_F(BackupWalk, NameThatComesBackShortFailsTheStep)
{
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 5)
                               .Bytes(StreamHead(BACKUP_ALTERNATE_DATA, 9, 20) + NameBytes(u":abc")));
    ads::TFindStreamData data;

    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));
    // With no error left by the system, the step must supply ERROR_INVALID_DATA itself.
    ads::Kernel32().SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ads::AdsFindNext(data));
    EXPECT_EQ(ads::Kernel32().GetLastError(), ERROR_INVALID_DATA);
    EXPECT_TRUE(ads::AdsFindClose(data));
}

TEST_F(BackupWalk, SeekThatFailsMidWalkEndsItWithTheSeeksReason)
{
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 10)
                               .Record(BACKUP_ALTERNATE_DATA, u":a:$DATA", 5)
                               .Record(BACKUP_ALTERNATE_DATA, u":b:$DATA", 5));
    // Seeks count from 1: the first passes the main stream's 10 bytes, the second the 5 bytes of
    // ":a:".
    fake.FailSeek(2, SomeSystemError);

    const auto listing = ListStreams(u"item");

    // ":a:" is still listed because a stream is reported from its head, before its data is
    // skipped. The seek fails in the following step, so ":b:" is never reached.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 10}, {u":a:$DATA", 5}}));
    EXPECT_EQ(listing.lastError, SomeSystemError);
    EXPECT_TRUE(listing.closed);
    EXPECT_EQ(fake.aborts().size(), 1u);
}

// A head that promises more data than the stream holds: the seek stops at
// the data's end and fails, and the walk reports it.
TEST_F(BackupWalk, SeekCutShortByTheSystemEndsTheWalk)
{
    fake.ServeBackupStream(BackupScript()
                               .Bytes(StreamHead(BACKUP_DATA, 100, 0))
                               .Data(50)
                               .Record(BACKUP_ALTERNATE_DATA, u":a:$DATA", 5));

    const auto listing = ListStreams(u"item");

    // The size comes from the head, so 100 is reported although only 50 bytes follow; the
    // shortfall shows only when the walk tries to move on.
    EXPECT_EQ(listing.streams, (std::vector<Stream>{{u"::$DATA", 100}}));
    EXPECT_EQ(listing.lastError, ERROR_SEEK);
}

// BackupRead keeps its state in a context that only a final call with the abort flag releases, so
// a close has to make that call as well as close the handle, even in the middle of a walk.
TEST_F(BackupWalk, CloseAbortsTheBackupContextAndClosesTheHandle)
{
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 10)
                               .Record(BACKUP_ALTERNATE_DATA, u":a:$DATA", 5));
    ads::TFindStreamData data;
    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));
    ASSERT_TRUE(ads::AdsFindNext(data));
    ASSERT_TRUE(fake.aborts().empty());

    EXPECT_TRUE(ads::AdsFindClose(data));

    ASSERT_EQ(fake.aborts().size(), 1u);
    const auto& abort = fake.aborts()[0];
    // The abort call carries no buffer and no bytes, only the context to be released.
    EXPECT_EQ(abort.buffer, nullptr);
    EXPECT_EQ(abort.bytes, 0u);
    EXPECT_EQ(abort.processSecurity, FALSE);
    EXPECT_EQ(abort.context, fake.context());
    EXPECT_EQ(fake.closes(), 1);
    // The record goes back to its unopened state, which is what lets the second close below
    // succeed without another abort.
    EXPECT_EQ(data.Handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.NameBuf, nullptr);
    EXPECT_EQ(data.NameBufSize, 0u);
    EXPECT_TRUE(ads::AdsFindClose(data)) << "a second close has nothing to do";
    EXPECT_EQ(fake.aborts().size(), 1u);
}

TEST_F(BackupWalk, EveryCallOfOneWalkCarriesTheSameContext)
{
    fake.ServeBackupStream(BackupScript()
                               .Record(BACKUP_DATA, u"", 10)
                               .Record(BACKUP_EA_DATA, u"", 8)
                               .Record(BACKUP_ALTERNATE_DATA, u":a:$DATA", 5));

    ListStreams(u"item");

    ASSERT_FALSE(fake.readContexts().empty());
    // BackupRead creates the context on the first call and stores it through the pointer it is
    // given; each later read and seek has to hand that same value back.
    EXPECT_EQ(fake.readContexts()[0], nullptr) << "a walk starts with a null context";
    for (std::size_t i = 1; i < fake.readContexts().size(); ++i)
        EXPECT_EQ(fake.readContexts()[i], fake.context()) << "read " << i;
    for (const auto& seek : fake.seeks())
        EXPECT_EQ(seek.context, fake.context());
}

TEST_F(BackupWalk, FindFirstOnAnOpenRecordGivesTheEarlierWalkBack)
{
    fake.ServeBackupStream(BackupScript().Record(BACKUP_DATA, u"", 10));
    ads::TFindStreamData data;
    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));

    // Reusing the record without closing it must not leak the first walk: after this call there
    // are two opens, but already one abort and one close.
    ASSERT_TRUE(ads::AdsFindFirst(u"item", data));

    EXPECT_EQ(fake.opens(), 2);
    EXPECT_EQ(fake.aborts().size(), 1u);
    EXPECT_EQ(fake.closes(), 1);
    EXPECT_EQ(data.Name, u"::$DATA");
    EXPECT_TRUE(ads::AdsFindClose(data));
    // The explicit close ends the second walk, so opens and closes balance at two each.
    EXPECT_EQ(fake.closes(), 2);
}

// Even a request for 0 bytes must give a real buffer, so that an empty name can be read as a
// terminated string.
TEST(EnsureNameBuffer, GivesAZeroedBufferWhereThereWasNone)
{
    for (DWORD needed : {0u, 1u, 296u}) {
        WCHAR* buffer = nullptr;
        DWORD capacity = 0;

        ads::EnsureNameBuffer(buffer, capacity, needed);

        ASSERT_NE(buffer, nullptr) << needed;
        EXPECT_EQ(capacity, needed);
        // One character more than the name needs is checked, for the terminating zero: 296 bytes
        // are 148 characters, so 149 are read; for 0 and for 1 byte it is one. The capacity does
        // not count this extra character.
        for (DWORD i = 0; i < (needed + 2) / 2; ++i)
            EXPECT_EQ(buffer[i], 0) << needed << " at " << i;
        // The buffer belongs to the caller and comes from new[], so it is released with delete[].
        delete[] buffer;
    }
}

} // namespace
