/*
 * Exercises opening, reading, writing, flushing and closing through the Win32-style calls, on NTFS
 * files, NTFS streams and files of a plain file system. A test builds a scratch folder, opens
 * something in it, and compares the handle, the last error and the bytes left on disk. Tests that
 * need a certain kind of volume name it first through a REQUIRE macro. Handles mostly sit in a
 * HandleGuard, and an inner scope closes a writer before the result is read back, since many are
 * opened with share mode 0. One test installs a hook between the check and the open, and has to
 * remove it again before it ends.
 */
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/open_testseam.h"
#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::HandleGuard;
using platformtest::Open;
using platformtest::U16;
using testsupport::ReadBytes;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// Used where a test holds two handles to one file, or where sharing must not be the reason for a
// refusal.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The error_code overload does not throw, so a path that cannot be examined simply counts as not
// existing.
bool Exists(const fs::path& path)
{
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string StreamsOf(const fs::path& path)
{
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), "ntfs.streams.list", value, sizeof value);
    return size < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(size));
}

// ---- creation dispositions, on an NTFS file, an NTFS stream and a plain file

enum class Target { NtfsFile, NtfsStream, PlainFile };

// One disposition tried on a target that is there or not. lastError is checked after successful
// opens too, because CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS along with a valid
// handle.
struct DispositionCase {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD lastError;
    const char* contentAfter; // nullptr: the target does not exist afterwards
};

void PrintTo(const DispositionCase& c, std::ostream* out)
{
    *out << "disposition " << c.disposition << (c.exists ? " on existing" : " on missing");
}
void PrintTo(Target t, std::ostream* out)
{
    *out << (t == Target::NtfsFile ? "ntfs file" : t == Target::NtfsStream ? "ntfs stream" : "plain file");
}

class DispositionTest : public testing::TestWithParam<std::tuple<DispositionCase, Target>> {};

TEST_P(DispositionTest, OpensCreatesOrFailsAsDocumented)
{
    const auto& [c, target] = GetParam();
    // Just the two NTFS targets need the volume, so the plain-file cases still run where there is
    // none.
    if (target != Target::PlainFile)
        REQUIRE_NTFS();
    ScratchDir dir(target == Target::PlainFile ? testsupport::PlainTestParent() : testsupport::NtfsTestParent());
    fs::path path = dir.path() / "f";
    // The file is made first, so "missing" in a stream case means a missing stream on an existing
    // file. The += on a path appends text without a separator, turning "f" into "f:s".
    if (target == Target::NtfsStream) {
        WriteBytes(path, "main");
        path += ":s";
    }
    if (c.exists)
        WriteBytes(path, "old!");
    // An arbitrary value that no row expects. It proves that a successful open sets the last
    // error, to ERROR_SUCCESS or ERROR_ALREADY_EXISTS, and does not leave the old one standing.
    SetLastError(12345);
    {
        HandleGuard handle(Open(U16(path), GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
        EXPECT_EQ(handle.valid(), c.opens);
        EXPECT_EQ(GetLastError(), c.lastError);
    }
    // An empty string is not a null pointer: "" asks for a target that exists with no bytes, as
    // after CREATE_ALWAYS on "old!", while nullptr asks for no target at all.
    if (c.contentAfter) {
        EXPECT_EQ(ReadBytes(path), c.contentAfter);
    } else {
        EXPECT_FALSE(Exists(path));
    }
    if (target == Target::NtfsStream) {
        // Creating, truncating or failing to open the stream must leave the file's main data
        // alone.
        EXPECT_EQ(ReadBytes(dir.path() / "f"), "main");
    }
}

// Combine pairs each of the ten rows with each of the three targets, which makes 30 tests. The
// expectations hold for all three, so a row cannot describe behaviour peculiar to streams.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispositionTest,
    testing::Combine(testing::Values(DispositionCase{CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old!"},
                                     DispositionCase{CREATE_NEW, false, true, ERROR_SUCCESS, ""},
                                     DispositionCase{CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
                                     DispositionCase{CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
                                     DispositionCase{OPEN_EXISTING, true, true, ERROR_SUCCESS, "old!"},
                                     DispositionCase{OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
                                     DispositionCase{OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old!"},
                                     DispositionCase{OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
                                     DispositionCase{TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
                                     DispositionCase{TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND,
                                                     nullptr}),
                     testing::Values(Target::NtfsFile, Target::NtfsStream, Target::PlainFile)));

// ---- paths that fail, with the last error Windows gives

struct BadPathCase {
    std::string name; // relative to a scratch folder holding file "f" and folder "d"
    DWORD disposition;
    DWORD lastError;
};

// Cut to 24 characters, because one name in the table is 300 long and would flood the test output.
void PrintTo(const BadPathCase& c, std::ostream* out) { *out << c.name.substr(0, 24) << " disposition " << c.disposition; }

class BadPathTest : public testing::TestWithParam<BadPathCase> {};

TEST_P(BadPathTest, FailsWithTheDocumentedError)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "data");
    fs::create_directory(dir.path() / "d");
    const auto& c = GetParam();
    HandleGuard handle(Open(dir.u16(c.name), GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_FALSE(handle.valid());
    EXPECT_EQ(GetLastError(), c.lastError);
    // The refused open must not have left a stream behind on "f". This matters most for the
    // creating dispositions, where a bad type such as "f:x:$FOO" could otherwise end up as a
    // stream of some other name.
    EXPECT_EQ(StreamsOf(dir.path() / "f"), "");
}

// The names of 256 and 300 characters are over the limit of 255 for one name. A stream of a
// missing file gives ERROR_FILE_NOT_FOUND, and a missing folder gives ERROR_PATH_NOT_FOUND even
// when creating. Dispositions 0 and 6 lie just outside the valid range, CREATE_NEW (1) to
// TRUNCATE_EXISTING (5), and are refused although "f" exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPathTest,
    testing::Values(BadPathCase{"f:x:$FOO", OPEN_ALWAYS, ERROR_INVALID_NAME},
                    BadPathCase{"f:x:", OPEN_ALWAYS, ERROR_INVALID_NAME},
                    BadPathCase{"f:", OPEN_ALWAYS, ERROR_INVALID_NAME},
                    BadPathCase{"f:" + std::string(256, 'n'), CREATE_ALWAYS, ERROR_FILENAME_EXCED_RANGE},
                    BadPathCase{std::string(300, 'n'), CREATE_ALWAYS, ERROR_FILENAME_EXCED_RANGE},
                    BadPathCase{"nofile:s", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
                    BadPathCase{"f:nostream", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
                    BadPathCase{"nodir/f", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
                    BadPathCase{"nodir/f", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
                    BadPathCase{"nodir/f:s", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
                    BadPathCase{"f/x", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
                    BadPathCase{"d", OPEN_EXISTING, ERROR_ACCESS_DENIED},
                    BadPathCase{"f", 0, ERROR_INVALID_PARAMETER},
                    BadPathCase{"f", 6, ERROR_INVALID_PARAMETER}));

TEST(CreateFileTest, EmptyAndOverlongPaths)
{
    // An empty path is reported as a missing path, not as a missing file or an invalid name.
    EXPECT_EQ(Open(u"", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Open(u"/" + std::u16string(5000, u'a'), GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST(CreateFileTest, TruncateNeedsWriteAccess)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "keep");
    // Without GENERIC_WRITE the request is refused as a bad parameter, not as denied access, and
    // the refusal has to come before anything is cut: the content is still "keep" afterwards.
    EXPECT_EQ(Open(dir.u16("f"), GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadBytes(dir.path() / "f"), "keep");
}

// ---- streams through the stand-in

TEST(StreamFilesTest, BothSpellingsNameTheSameStream)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "main data");
    {
        // Written with the full ":$DATA" spelling and read back below with the short one. The
        // scope closes this handle first; with share mode 0 it would stand in the way of the
        // second open.
        HandleGuard out(Open(dir.u16("f:ZZZ:$DATA"), GENERIC_WRITE, 0, CREATE_ALWAYS));
        ASSERT_TRUE(out.valid()) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(out.get(), "stream bytes", 12, &written, nullptr));
        EXPECT_EQ(written, 12u);
    }
    // The volume lists the bare name. Had the suffix been taken as part of the name, it would show
    // up here.
    EXPECT_EQ(StreamsOf(dir.path() / "f"), "ZZZ");
    EXPECT_EQ(ReadBytes(dir.path() / "f"), "main data");
    HandleGuard in(Open(dir.u16("f:ZZZ"), GENERIC_READ, FILE_SHARE_READ));
    ASSERT_TRUE(in.valid()) << GetLastError();
    char buffer[64] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(in.get(), buffer, sizeof buffer, &read, nullptr));
    // 64 bytes are asked for and 12 are there, so the string is built from the count and not from
    // the size of the buffer.
    EXPECT_EQ(std::string(buffer, read), "stream bytes");
}

TEST(StreamFilesTest, TypeSuffixInAnyCaseAndMainStreamSpelling)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "main");
    WriteBytes(dir.path() / "f:s", "named");
    char buffer[16];
    DWORD read = 0;
    // The type suffix is matched without regard to case, so "$data" reaches the same stream as
    // "$DATA".
    HandleGuard named(Open(dir.u16("f:s:$data"), GENERIC_READ, FILE_SHARE_READ));
    ASSERT_TRUE(named.valid()) << GetLastError();
    ASSERT_TRUE(ReadFile(named.get(), buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "named");
    // An empty stream name before the type means the main stream, so this reads the bytes of "f"
    // itself. It differs from "f:" with nothing after the colon, which BadPathTest expects to be
    // an invalid name.
    HandleGuard main(Open(dir.u16("f::$DATA"), GENERIC_READ, FILE_SHARE_READ));
    ASSERT_TRUE(main.valid()) << GetLastError();
    ASSERT_TRUE(ReadFile(main.get(), buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "main");
}

TEST(StreamFilesTest, FolderCarriesStreams)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    fs::create_directory(dir.path() / "d");
    {
        // No FILE_FLAG_BACKUP_SEMANTICS is given: opening a stream of a folder works without it,
        // while opening the folder itself needs it.
        HandleGuard out(Open(dir.u16("d:note"), GENERIC_WRITE, 0, CREATE_NEW));
        ASSERT_TRUE(out.valid()) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(out.get(), "on a folder", 11, &written, nullptr));
    }
    EXPECT_EQ(StreamsOf(dir.path() / "d"), "note");
    EXPECT_EQ(ReadBytes(dir.path() / "d:note"), "on a folder");
    EXPECT_TRUE(fs::is_directory(dir.path() / "d"));
}

TEST(StreamFilesTest, CreatingStreamOfMissingFileCreatesTheFile)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    // CREATE_NEW applies to the stream, and the file that carries it comes into being as a side
    // effect, with an empty main stream.
    HandleGuard out(Open(dir.u16("new:s"), GENERIC_WRITE, 0, CREATE_NEW));
    ASSERT_TRUE(out.valid()) << GetLastError();
    EXPECT_EQ(ReadBytes(dir.path() / "new"), "");
    EXPECT_EQ(StreamsOf(dir.path() / "new"), "s");
}

TEST(StreamFilesTest, PlainFileSystemRefusesStreamsAndMakesNoColonFile)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "data");
    // Four dispositions times three names give twelve refusals, all with ERROR_INVALID_NAME. That
    // includes OPEN_EXISTING on "nofile:s", where the missing file is not what gets reported.
    for (const DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING}) {
        for (const char* name : {"f:s", "f:s:$DATA", "nofile:s"}) {
            EXPECT_EQ(Open(dir.u16(name), GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE) << name;
            EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
        }
    }
    // On a plain file system a colon is an ordinary character, so a careless create would leave a
    // file really called "f:s". Comparing the whole listing catches that, and also a stray
    // "nofile".
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"f"});
}

// The whole name is tried before a stream is read from it, also where the
// file before the colon exists too.
TEST(StreamFilesTest, PlainFileSystemOpensAnExistingColonName)
{
    for (const bool fileBeforeTheColon : {false, true}) {
        SCOPED_TRACE(fileBeforeTheColon ? "a exists" : "no a");
        ScratchDir dir(testsupport::PlainTestParent());
        WriteBytes(dir.path() / "a:b", "colon in the name");
        if (fileBeforeTheColon)
            WriteBytes(dir.path() / "a", "the file a");
        HandleGuard in(Open(dir.u16("a:b"), GENERIC_READ, FILE_SHARE_READ));
        ASSERT_TRUE(in.valid()) << GetLastError();
        char buffer[32];
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(in.get(), buffer, sizeof buffer, &read, nullptr));
        EXPECT_EQ(std::string(buffer, read), "colon in the name");
    }
}

// ---- folders, transfers and handles

TEST(FileHandleTest, FolderOpensOnlyWithBackupSemantics)
{
    ScratchDir dir(testsupport::PlainTestParent());
    // The scratch folder itself is the target. Sharing is wide open, so the refusal can come from
    // nothing but the missing flag.
    EXPECT_EQ(Open(dir.u16(), GENERIC_READ, ShareAll), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HandleGuard folder(Open(dir.u16(), GENERIC_READ | GENERIC_WRITE, ShareAll, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS));
    ASSERT_TRUE(folder.valid()) << GetLastError();
    char buffer[4];
    // Starts at 7 to show that the failing read sets the count to 0. The open folder handle serves
    // other calls, but it has no data to read.
    DWORD read = 7;
    EXPECT_FALSE(ReadFile(folder.get(), buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(read, 0u);
}

TEST(FileHandleTest, ShortReadAtEndSucceeds)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "12345");
    HandleGuard in(Open(dir.u16("f"), GENERIC_READ, FILE_SHARE_READ));
    ASSERT_TRUE(in.valid());
    char buffer[4];
    DWORD read = 0;
    // Five bytes read four at a time give 4, then 1, then 0. The end of the file is a successful
    // read of zero bytes, so a reading loop has to stop on the count and not on a FALSE result.
    ASSERT_TRUE(ReadFile(in.get(), buffer, 4, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "1234");
    ASSERT_TRUE(ReadFile(in.get(), buffer, 4, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "5");
    ASSERT_TRUE(ReadFile(in.get(), buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 0u);
}

TEST(FileHandleTest, LargeTransferRoundTrips)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    // 3145745 bytes: the odd 17 keep the size from being a multiple of a block, so the last part
    // of the transfer is a short one.
    std::string data(3 * 1024 * 1024 + 17, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes. Data that lands 4096
    // bytes off differs by 16 or 17 in each byte, so swapped or repeated blocks are noticed.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    {
        HandleGuard out(Open(dir.u16("f:big"), GENERIC_WRITE, 0, CREATE_ALWAYS));
        ASSERT_TRUE(out.valid()) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(out.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
        EXPECT_EQ(written, data.size());
    }
    HandleGuard in(Open(dir.u16("f:big"), GENERIC_READ, FILE_SHARE_READ));
    // Ten bytes more than were written, so the read must stop at the end of the stream by itself
    // and report the true count.
    std::string back(data.size() + 10, '\0');
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(in.get(), back.data(), static_cast<DWORD>(back.size()), &read, nullptr));
    back.resize(read);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3 MiB.
    EXPECT_TRUE(back == data);
}

TEST(FileHandleTest, TransfersNeedTheirAccess)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "data");
    // Both handles are open on "f" at once, so each must share what the other asks for.
    HandleGuard readOnly(Open(dir.u16("f"), GENERIC_READ, ShareAll));
    HandleGuard writeOnly(Open(dir.u16("f"), GENERIC_WRITE, ShareAll));
    char buffer[4];
    DWORD count = 9;
    EXPECT_FALSE(WriteFile(readOnly.get(), "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ReadFile(writeOnly.get(), buffer, 4, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBytes(dir.path() / "f"), "data");
}

TEST(FileHandleTest, BadHandlesAreRefused)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "data");
    // A raw handle, because the test closes it by hand and goes on using the stale value.
    // FindClose must refuse it as well, so an old file handle is not taken for a search.
    HANDLE handle = Open(dir.u16("f"), GENERIC_READ, ShareAll);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    char buffer[4];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// ---- a regular file that becomes a FIFO between the look and the open

// Seen as a regular file, then replaced by a FIFO nobody writes to: the
// open returns at once, as for any FIFO, and its data cannot be read.
TEST(FileHandleTest, AFileThatTurnsIntoAFifoBeforeTheOpenNeverBlocks)
{
    REQUIRE_PLAIN_FS();
    ScratchDir dir(testsupport::PlainTestParent());
    const fs::path path = dir.path() / "becomes-fifo";
    WriteBytes(path, "regular");
    // The hook compares the path, so an open of something else leaves the file alone. It unlinks
    // first because mkfifo fails on a name that exists.
    platform::testseam::BetweenCheckAndOpen([&](const std::string& host) {
        if (host == path.string() && ::unlink(host.c_str()) == 0)
            ::mkfifo(host.c_str(), 0666);
    });
    // The open runs on its own thread and hands its handle over through the promise. That lets the
    // test wait ten seconds and no longer; a direct call that blocked would hang the whole suite.
    std::promise<HANDLE> opened;
    std::future<HANDLE> result = opened.get_future();
    std::thread opener([&] { opened.set_value(Open(U16(path), GENERIC_READ, ShareAll)); });
    const bool returned = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Opening the write end is what a blocked reader waits for. Without it the join below would
    // never return. O_NONBLOCK keeps this thread from blocking in its turn.
    if (!returned) // frees the blocked open
        ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    opener.join();
    // The hook holds a reference to the local path, so it must be gone before the function can
    // leave. The ASSERT below returns early when it fails, hence the removal ahead of it.
    platform::testseam::BetweenCheckAndOpen({});
    ASSERT_TRUE(returned) << "the open waited for a writer";
    HandleGuard handle(result.get());
    ASSERT_TRUE(handle.valid()) << GetLastError();
    char buffer[8];
    DWORD read = 1;
    EXPECT_FALSE(ReadFile(handle.get(), buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
}

} // namespace

namespace {

// FlushFileBuffers does what fsync does, on handles that may write; as
// documented, a handle without write access is refused.
TEST(FlushFileBuffersTest, FlushesWritableHandlesAndRefusesOthers)
{
    ScratchDir dir(testsupport::PlainTestParent());
    {
        HandleGuard out(Open(dir.u16("f"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(out.get(), "data", 4, &written, nullptr));
        // Clears whatever the open or the write left behind, so the zero checked below shows that
        // a successful flush reports no error.
        SetLastError(0);
        EXPECT_TRUE(FlushFileBuffers(out.get()));
        EXPECT_EQ(GetLastError(), 0u);
    }
    // The writer had share mode 0, so this open has to wait until the scope above has closed it.
    // The flush is then refused for lack of write access, while an invalid handle gets its own
    // code.
    HandleGuard in(Open(dir.u16("f"), GENERIC_READ, FILE_SHARE_READ));
    EXPECT_FALSE(FlushFileBuffers(in.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The last handle's close reports a close that fails; it is tried on
// the suite's failing file system by the fault tests. A closed handle
// cannot be closed again.
TEST(CloseHandleTest, ASecondCloseOfTheSameHandleFails)
{
    ScratchDir dir(testsupport::PlainTestParent());
    // Held without a guard, since the closing is what is tested. The handle was opened for
    // writing, in contrast to the read-only one in BadHandlesAreRefused.
    const HANDLE handle = Open(dir.u16("f"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
