/*
 * Runs BackupRead and BackupSeek against real files in scratch folders and checks the bytes, the
 * counts passed and the error codes. Whole-stream tests open with OpenForBackup, collect bytes
 * with ReadAll and cut them into records with Parse; the seek and error tests step through a walk
 * with ReadExactly instead. The state that ties a walk together is the context pointer: it starts
 * null, goes by address into each call of the walk, and is given up by a last BackupRead with the
 * abort argument TRUE. Tests that need named streams, object ids or access lists use an NTFS
 * volume, the others a plain folder.
 */
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/object_id.h"
#include "tests/support/held_open.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::HandleGuard;
using platformtest::U16;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// One parsed record. Equality covers every field, while the printed form below leaves out the
// attributes and gives only the length of the data, so two records can differ and still print
// alike.
struct Record {
    DWORD id = 0;
    DWORD attributes = 0;
    LONGLONG size = 0;
    std::u16string name;
    std::string data;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r)
{
    return out << "{id " << r.id << ", size " << r.size << ", name " << platform::ToUtf8(r.name) << ", "
               << r.data.size() << " data bytes}";
}

// The backup flag is what lets CreateFileW open a folder as well as a file. The caller owns the
// handle and must check it: on failure it is INVALID_HANDLE_VALUE, with the reason in
// GetLastError.
HANDLE OpenForBackup(const std::u16string& path)
{
    return CreateFileW(platform::Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Builds the value from the highest byte down, so bytes 01 02 00 00 give 0x201, or 513. The cast
// to unsigned char keeps bytes of 0x80 and above from being sign-extended into the upper bits. The
// caller must make sure that four bytes are there at `at`.
DWORD Le32(const std::string& bytes, std::size_t at)
{
    DWORD value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Cuts a stream into records by the lengths in each 20-byte head: id at 0, attributes at 4, the
// size's low and high halves at 8 and 12, the name's length in bytes at 16. For a file holding
// "abc" the stream is 23 bytes: `at` goes from 0 to 20 past the head, then to 23 past the data,
// and the loop ends.
std::vector<Record> Parse(const std::string& stream)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (at + 20 <= stream.size()) {
        Record r;
        r.id = Le32(stream, at);
        r.attributes = Le32(stream, at + 4);
        // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32
        // would be undefined.
        r.size = static_cast<LONGLONG>(Le32(stream, at + 8) | std::uint64_t{Le32(stream, at + 12)} << 32);
        const DWORD nameBytes = Le32(stream, at + 16);
        at += 20;
        // The name's length counts bytes, not characters, so each step takes two bytes, low one
        // first.
        for (DWORD i = 0; i < nameBytes; i += 2)
            r.name += static_cast<char16_t>(static_cast<unsigned char>(stream[at + i])
                                            | static_cast<unsigned char>(stream[at + i + 1]) << 8);
        at += nameBytes;
        // substr returns fewer bytes if the stream ends early, but `at` still moves on by the size
        // the head claims. A record with its data cut short therefore ends past the stream and
        // fails the check after the loop.
        r.data = stream.substr(at, static_cast<std::size_t>(r.size));
        at += static_cast<std::size_t>(r.size);
        records.push_back(r);
    }
    EXPECT_EQ(at, stream.size()) << "trailing bytes in the backup stream";
    return records;
}

struct WholeRead {
    std::string bytes;
    std::vector<std::size_t> readEnds; // offset after each read
};

// Reads the whole backup stream in pieces of the given size.
WholeRead ReadAll(HANDLE handle, DWORD piece, BOOL security = FALSE)
{
    WholeRead result;
    LPVOID context = nullptr;
    std::vector<BYTE> buffer(piece);
    for (;;) {
        // A successful call that reads nothing marks the end of the stream; a failed call is a
        // test failure, and the walk is still ended below.
        DWORD read = 0;
        if (!BackupRead(handle, buffer.data(), piece, &read, FALSE, security, &context)) {
            ADD_FAILURE() << "BackupRead failed with " << GetLastError();
            break;
        }
        if (read == 0)
            break;
        result.bytes.append(reinterpret_cast<const char*>(buffer.data()), read);
        // One read may return a head together with its data, so these offsets need not fall on
        // every head's end. A lone 23-byte record read with a large piece gives just {23}.
        result.readEnds.push_back(result.bytes.size());
    }
    // The abort runs after a failed read too, so the context is given up on both ways out of the
    // loop, and it must come back null.
    DWORD ignored = 0;
    EXPECT_TRUE(BackupRead(handle, nullptr, 0, &ignored, TRUE, FALSE, &context));
    EXPECT_EQ(context, nullptr);
    return result;
}

std::string ObjectIdOf(const fs::path& path)
{
    std::string value(64, '\0');
    const ssize_t size = ::getxattr(path.c_str(), "system.ntfs_object_id", value.data(), value.size());
    // Any getxattr failure, including a value longer than the 64-byte buffer, becomes an empty
    // string. Callers have to check the length before they compare with it.
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

// A file with main data, an object id and two named streams.
fs::path MakeRichFile(const ScratchDir& dir)
{
    const fs::path file = dir.path() / "f";
    WriteBytes(file, "main data");
    // The streams are made in the reverse of the order the tests expect them in, and their data
    // differs in length, so records that are swapped or mixed up show.
    WriteBytes(file.string() + ":zzz", "Z22");
    WriteBytes(file.string() + ":aaa", "A1");
    std::string reason;
    if (!testsupport::GiveObjectId(file, &reason))
        ADD_FAILURE() << reason;
    return file;
}

// The parameter is the number of bytes asked for in each BackupRead call.
class BackupPieceTest : public testing::TestWithParam<DWORD> {};

TEST_P(BackupPieceTest, RecordsInOrderWhateverThePieceSize)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = MakeRichFile(dir);
    const std::string objectId = ObjectIdOf(file);
    // Without this, a file with no object id would only show up later as a confusing difference
    // between the record lists.
    ASSERT_GE(objectId.size(), 16u);

    HandleGuard handle(OpenForBackup(U16(file)));
    ASSERT_TRUE(handle.valid()) << GetLastError();
    const auto whole = ReadAll(handle.get(), GetParam());
    const auto records = Parse(whole.bytes);
    EXPECT_EQ(records, (std::vector<Record>{
                           {BACKUP_DATA, 0, 9, u"", "main data"},
                           {BACKUP_OBJECT_ID, 0, static_cast<LONGLONG>(objectId.size()), u"", objectId},
                           {BACKUP_ALTERNATE_DATA, 0, 2, u":aaa:$DATA", "A1"},
                           {BACKUP_ALTERNATE_DATA, 0, 3, u":zzz:$DATA", "Z22"},
                       }));
    // No read runs from one record into the next head.
    std::size_t recordStart = 0;
    for (const auto& r : records) {
        // The first record starts at offset 0, where no read can end, so the check begins with the
        // second.
        if (recordStart > 0) {
            EXPECT_NE(std::find(whole.readEnds.begin(), whole.readEnds.end(), recordStart), whole.readEnds.end())
                << "a read crosses into the head at " << recordStart;
        }
        // Moves to the next head: 20 bytes of head, two per name character, then the data. The
        // first record is 20 + 0 + 9, so some read must have ended at exactly 29.
        recordStart += 20 + r.name.size() * 2 + static_cast<std::size_t>(r.size);
    }
}

// 19, 20 and 21 lie around the head's 20 bytes, 1, 3 and 7 split its fields across reads, and 4096
// is larger than any record here.
INSTANTIATE_TEST_SUITE_P(PieceSizes, BackupPieceTest, testing::Values(1u, 3u, 7u, 19u, 20u, 21u, 4096u));

TEST(BackupReadTest, HeadBytesAreTheDocumentedLayout)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    ASSERT_TRUE(handle.valid());
    const auto whole = ReadAll(handle.get(), 4096);
    // Id 1, attributes 0, size 3 in eight bytes, name length 0, then the data: 4 + 4 + 8 + 4 + 3 =
    // 23. The length is passed explicitly because the literal holds NUL bytes and would otherwise
    // end at the first.
    const std::string expected("\x01\0\0\0" "\0\0\0\0" "\x03\0\0\0\0\0\0\0" "\0\0\0\0" "abc", 23);
    EXPECT_EQ(whole.bytes, expected);
}

TEST(BackupReadTest, SecurityRecordFirstOnlyWhenAsked)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "x");
    // With a null buffer and size 0, getxattr only reports how long the value is, which is the
    // size the security record should carry.
    const ssize_t aclSize = ::getxattr((dir.path() / "f").c_str(), "system.ntfs_acl", nullptr, 0);
    ASSERT_GT(aclSize, 0);
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    const auto with = Parse(ReadAll(handle.get(), 4096, TRUE).bytes);
    ASSERT_EQ(with.size(), 2u);
    EXPECT_EQ(with[0].id, BACKUP_SECURITY_DATA);
    EXPECT_EQ(with[0].size, aclSize);
    EXPECT_EQ(with[1].id, BACKUP_DATA);
    // The same handle serves twice: ReadAll starts with a null context, and that begins a new walk
    // at the first record.
    const auto without = Parse(ReadAll(handle.get(), 4096, FALSE).bytes);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].id, BACKUP_DATA);
}

TEST(BackupReadTest, FolderHasNoMainDataRecord)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    fs::create_directory(dir.path() / "with");
    fs::create_directory(dir.path() / "without");
    WriteBytes(dir.path() / "with:s", "on folder");
    HandleGuard with(OpenForBackup(dir.u16("with")));
    ASSERT_TRUE(with.valid()) << GetLastError();
    EXPECT_EQ(Parse(ReadAll(with.get(), 4096).bytes),
              (std::vector<Record>{{BACKUP_ALTERNATE_DATA, 0, 9, u":s:$DATA", "on folder"}}));
    // A folder with no named streams has nothing to report, so the very first read succeeds with
    // zero bytes.
    HandleGuard without(OpenForBackup(dir.u16("without")));
    EXPECT_TRUE(ReadAll(without.get(), 4096).bytes.empty());
}

TEST(BackupReadTest, PlainFileSystemGivesOnlyMainData)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "plain");
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    EXPECT_EQ(Parse(ReadAll(handle.get(), 4096).bytes), (std::vector<Record>{{BACKUP_DATA, 0, 5, u"", "plain"}}));
}

// Reads exactly `count` bytes with one call, or fails the test.
std::string ReadExactly(HANDLE handle, DWORD count, LPVOID* context)
{
    std::string bytes(count, '\0');
    DWORD read = 0;
    EXPECT_TRUE(BackupRead(handle, reinterpret_cast<LPBYTE>(bytes.data()), count, &read, FALSE, FALSE, context));
    // A short read does not fail here; it shows only in the length returned. Callers check the
    // size, or ask for more than is left on purpose to see where a read stops.
    bytes.resize(read);
    return bytes;
}

TEST(BackupSeekTest, StopsAtTheEndOfTheStreamAndFails)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = MakeRichFile(dir);
    HandleGuard handle(OpenForBackup(U16(file)));
    LPVOID context = nullptr;
    ASSERT_EQ(ReadExactly(handle.get(), 20, &context).size(), 20u); // main data head, no name
    DWORD low = 1, high = 1;
    // Passes "main", so the next two bytes of "main data" are " d". That leaves 3 of the 9 bytes,
    // which is why the seek by 100 fails yet reports 3 passed.
    EXPECT_TRUE(BackupSeek(handle.get(), 4, 0, &low, &high, &context));
    EXPECT_EQ(low, 4u);
    EXPECT_EQ(ReadExactly(handle.get(), 2, &context), " d");
    EXPECT_FALSE(BackupSeek(handle.get(), 100, 0, &low, &high, &context));
    EXPECT_EQ(GetLastError(), ERROR_SEEK);
    EXPECT_EQ(low, 3u);
    EXPECT_EQ(high, 0u);
    // The next read is the next head: the object id.
    const std::string head = ReadExactly(handle.get(), 20, &context);
    ASSERT_EQ(head.size(), 20u);
    EXPECT_EQ(Le32(head, 0), BACKUP_OBJECT_ID);
    // At the end of a stream's data a seek passes nothing.
    EXPECT_TRUE(BackupSeek(handle.get(), static_cast<DWORD>(Le32(head, 8)), 0, &low, &high, &context));
    // Sets up the boundary case: the seek before it used up exactly the object id's size, so not
    // even one byte can be passed into the next head.
    EXPECT_FALSE(BackupSeek(handle.get(), 1, 0, &low, &high, &context));
    EXPECT_EQ(low, 0u);
    // Name read in two pieces, then the data seeked over at once.
    const std::string next = ReadExactly(handle.get(), 20, &context);
    EXPECT_EQ(Le32(next, 0), BACKUP_ALTERNATE_DATA);
    EXPECT_EQ(ReadExactly(handle.get(), 5, &context).size(), 5u);
    // The name ":aaa:$DATA" is 20 bytes, so reading 5 and then 15 splits its third character in
    // half. The seek by 2 then covers all of "A1".
    EXPECT_EQ(ReadExactly(handle.get(), Le32(next, 16) - 5, &context).size(), Le32(next, 16) - 5);
    EXPECT_TRUE(BackupSeek(handle.get(), 2, 0, &low, &high, &context));
    EXPECT_EQ(Le32(ReadExactly(handle.get(), 20, &context), 0), BACKUP_ALTERNATE_DATA);
    DWORD ignored = 0;
    EXPECT_TRUE(BackupRead(handle.get(), nullptr, 0, &ignored, TRUE, FALSE, &context));
}

TEST(BackupSeekTest, InsideAHeadPassesNothing)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    LPVOID context = nullptr;
    DWORD low = 9, high = 9;
    EXPECT_FALSE(BackupSeek(handle.get(), 1, 0, &low, &high, &context)); // no context yet
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(ReadExactly(handle.get(), 10, &context).size(), 10u);
    EXPECT_FALSE(BackupSeek(handle.get(), 1, 0, &low, &high, &context));
    EXPECT_EQ(GetLastError(), ERROR_SEEK);
    EXPECT_EQ(low, 0u);
    // The refused seek left the walk where it was: the other 10 bytes of the head come first, then
    // the 3 of data, 13 in all although 100 were asked for.
    EXPECT_EQ(ReadExactly(handle.get(), 100, &context), std::string("\0\0\0\0\0\0\0\0\0\0abc", 13));
    DWORD ignored = 0;
    BackupRead(handle.get(), nullptr, 0, &ignored, TRUE, FALSE, &context);
}

TEST(BackupSeekTest, PassesOverMoreThanFourGigabytes)
{
    ScratchDir dir(testsupport::PlainTestParent());
    const fs::path file = dir.path() / "sparse";
    WriteBytes(file, "");
    const auto size = (std::uint64_t{1} << 32) + 16;
    // truncate extends the file without writing data, so a size of 2^32 + 16 takes hardly any
    // space where sparse files are supported.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(size)), 0);
    HandleGuard handle(OpenForBackup(U16(file)));
    LPVOID context = nullptr;
    ASSERT_EQ(ReadExactly(handle.get(), 20, &context).size(), 20u);
    DWORD low = 0, high = 0;
    // The distance is given as low and high halves: 16 + 1 * 2^32 is the whole file. The read
    // after it finds no further record and returns nothing.
    EXPECT_TRUE(BackupSeek(handle.get(), 16, 1, &low, &high, &context));
    EXPECT_EQ(low, 16u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(ReadExactly(handle.get(), 20, &context).size(), 0u);
    DWORD ignored = 0;
    BackupRead(handle.get(), nullptr, 0, &ignored, TRUE, FALSE, &context);
}

TEST(BackupReadTest, StreamThatShrankGivesWhatIsThere)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = dir.path() / "f";
    WriteBytes(file, "");
    WriteBytes(file.string() + ":a", "0123456789");
    WriteBytes(file.string() + ":b", "after");
    HandleGuard handle(OpenForBackup(U16(file)));
    LPVOID context = nullptr;
    ASSERT_EQ(ReadExactly(handle.get(), 20, &context).size(), 20u); // empty main data
    WriteBytes(file.string() + ":a", "0123");                        // shrinks after the list was taken
    // The head and the name in one read: ":a:$DATA" is 8 characters, 16 bytes.
    ASSERT_EQ(ReadExactly(handle.get(), 20 + 16, &context).size(), 36u);
    EXPECT_EQ(ReadExactly(handle.get(), 100, &context), "0123");
    char byte = 0;
    DWORD read = 5;
    // The head promised 10 bytes and only 4 exist, so the next data read fails with an end-of-file
    // error instead of returning zero bytes, which would look like the end of the whole walk.
    EXPECT_FALSE(BackupRead(handle.get(), reinterpret_cast<LPBYTE>(&byte), 1, &read, FALSE, FALSE, &context));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_EQ(read, 0u);
    DWORD low = 0, high = 0;
    // Seeking counts by the size in the head, not by what the stream now holds: 10 - 4 = 6 bytes
    // remain to be passed before the next head.
    EXPECT_TRUE(BackupSeek(handle.get(), 6, 0, &low, &high, &context));
    const std::string head = ReadExactly(handle.get(), 20, &context);
    EXPECT_EQ(Le32(head, 8), 5u); // the next stream, intact
    DWORD ignored = 0;
    BackupRead(handle.get(), nullptr, 0, &ignored, TRUE, FALSE, &context);
}

TEST(BackupReadTest, AbortFreesTheContextAndRefusesItAfterwards)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    LPVOID context = nullptr;
    ASSERT_EQ(ReadExactly(handle.get(), 4, &context).size(), 4u);
    ASSERT_NE(context, nullptr);
    // The abort sets `context` to null, so a copy is needed to try the old value afterwards.
    LPVOID stale = context;
    DWORD count = 7;
    EXPECT_TRUE(BackupRead(handle.get(), nullptr, 0, &count, TRUE, FALSE, &context));
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(count, 0u);
    BYTE buffer[4];
    EXPECT_FALSE(BackupRead(handle.get(), buffer, 4, &count, FALSE, FALSE, &stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Aborting without a context is harmless.
    EXPECT_TRUE(BackupRead(handle.get(), nullptr, 0, &count, TRUE, FALSE, &context));
}

TEST(BackupReadTest, AContextIsRefusedOnAClosedHandleAndOnAnotherFilesHandle)
{
    // Each call of a walk after its first checks the pair anew when a
    // handle has gone since: these calls follow one that succeeded.
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    WriteBytes(dir.path() / "g", "xyz");
    // A bare handle, because the test closes it itself halfway through; a guard would close it a
    // second time.
    HANDLE file = OpenForBackup(dir.u16("f"));
    HandleGuard other(OpenForBackup(dir.u16("g")));
    LPVOID context = nullptr;
    ASSERT_EQ(ReadExactly(file, 4, &context).size(), 4u);
    BYTE buffer[4];
    DWORD count = 0;
    EXPECT_FALSE(BackupRead(other.get(), buffer, 4, &count, FALSE, FALSE, &context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Shows that the refusal left the walk usable with its own handle, and gives the calls after
    // CloseHandle a successful call to follow.
    ASSERT_TRUE(BackupRead(file, buffer, 4, &count, FALSE, FALSE, &context));
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_FALSE(BackupRead(file, buffer, 4, &count, FALSE, FALSE, &context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD low = 0, high = 0;
    EXPECT_FALSE(BackupSeek(file, 1, 0, &low, &high, &context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The walk's own handle is closed by now, so the abort goes through the other file's handle;
    // its result is not checked.
    BackupRead(other.get(), nullptr, 0, &count, TRUE, FALSE, &context);
}

TEST(BackupReadTest, AnAbortedContextIsRefusedAfterTheWalkHadGoneOn)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    LPVOID context = nullptr;
    ASSERT_EQ(ReadExactly(handle.get(), 4, &context).size(), 4u);
    // The second read is the point of this test: the context has been used again by a later call
    // before it is aborted.
    ASSERT_EQ(ReadExactly(handle.get(), 4, &context).size(), 4u);
    LPVOID stale = context;
    DWORD count = 0;
    ASSERT_TRUE(BackupRead(handle.get(), nullptr, 0, &count, TRUE, FALSE, &context));
    BYTE buffer[4];
    EXPECT_FALSE(BackupRead(handle.get(), buffer, 4, &count, FALSE, FALSE, &stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(BackupReadTest, NeedsAReadableFileHandle)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    HandleGuard writeOnly(CreateFileW(platform::Wide(dir.u16("f")), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    LPVOID context = nullptr;
    BYTE buffer[20];
    DWORD read = 0;
    EXPECT_FALSE(BackupRead(writeOnly.get(), buffer, 20, &read, FALSE, FALSE, &context));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(BackupRead(INVALID_HANDLE_VALUE, buffer, 20, &read, FALSE, FALSE, &context));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Neither refused call may leave a context behind, so there is no walk to abort here.
    EXPECT_EQ(context, nullptr);
}

TEST(BackupReadTest, FileHeldWithoutReadSharingCannotBeOpened)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "held");
    testsupport::HeldOpen held(dir.u16("f"), GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_EQ(held.error(), ERROR_SUCCESS);
    // The handle needs no guard, since the open is expected to fail: the holder's share mode of 0
    // allows no second open for reading.
    EXPECT_EQ(OpenForBackup(dir.u16("f")), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST(BackupReadTest, StreamHeldWithoutReadSharingFailsItsDataRead)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "");
    WriteBytes(dir.path() / "f:s", "secret");
    HandleGuard handle(OpenForBackup(dir.u16("f")));
    // Taken after the backup handle is open: holding the stream must not stop the heads and names
    // from being read, only the stream's own data.
    testsupport::HeldOpen held(dir.u16("f:s"), GENERIC_READ, 0);
    ASSERT_EQ(held.error(), ERROR_SUCCESS);
    LPVOID context = nullptr;
    // The main data is empty, so its record is just the head, and the next read starts at the head
    // of the named stream.
    ASSERT_EQ(ReadExactly(handle.get(), 20, &context).size(), 20u);
    ASSERT_EQ(ReadExactly(handle.get(), 20 + 16, &context).size(), 36u); // head and ":s:$DATA"
    BYTE buffer[6];
    DWORD read = 0;
    EXPECT_FALSE(BackupRead(handle.get(), buffer, 6, &read, FALSE, FALSE, &context));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    DWORD low = 0, high = 0;
    EXPECT_TRUE(BackupSeek(handle.get(), 6, 0, &low, &high, &context)); // passing over needs no open
    DWORD ignored = 0;
    BackupRead(handle.get(), nullptr, 0, &ignored, TRUE, FALSE, &context);
}

} // namespace
