// Streams kept in user.DosStream attributes as other programs may leave
// them: values without the server's NUL, empty values, names that are not
// UTF-8 or that Windows forbids, attributes the user may not read, 1,000
// streams on one file, a stream that changes between listing and saving,
// and attempts to write one. Written here with setxattr, on the build
// folder's file system or a tmpfs of the test's own.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/hidden_streams.h"
#include "platform/win32.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/scratch_mount.h"
#include "tests/samba/samba_server.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::Listed;
using faults::RunCopy;

// Passes the value's own length, so embedded NULs and empty values are stored as given. Flags of 0
// create the attribute or replace one of the same name, which lets a test change a stream it has
// made. A failed ASSERT leaves only this helper; the calling test runs on.
void SetAttribute(const fs::path& path, const std::string& name, const std::string& value)
{
    ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

// The listing a file's attributes should give under either strategy: the
// main stream, then each stream attribute in the file system's order.
std::vector<Listed> Expected(const fs::path& file, std::int64_t mainSize,
                             const std::vector<std::pair<std::string, Listed>>& byAttribute)
{
    // Rows follow AttributeNames, not byAttribute, since a file system may return attributes in
    // another order than they were set. A pair whose attribute is not on the file adds no row, so
    // a test that needs a certain count must check it apart.
    std::vector<Listed> rows{{u"::$DATA", mainSize}};
    for (const auto& attribute : sambatest::AttributeNames(file))
        for (const auto& [name, row] : byAttribute)
            if (name == attribute)
                rows.push_back(row);
    return rows;
}

// The parameter picks the listing strategy, true for the backup walk and false for the find-stream
// calls; both are held to the same rows and errors.
class AttributeStreams : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        REQUIRE_PLAIN_FS();
        faults::WarmUpWindows();
    }
    bool BackupWalk() const { return GetParam(); }
    // Must stay above file_, whose initialiser reads dir_.path(): members are built in the order
    // they are declared.
    testsupport::ScratchDir dir_{testsupport::PlainTestParent()};
    fs::path file_ = dir_.path() / "f.txt";
};

TEST_P(AttributeStreams, ValuesAreTheBytesWithoutTheServersNul)
{
    testsupport::WriteBytes(file_, "main");
    // The explicit lengths count the final NUL, which a bare literal would lose. One NUL at the
    // end is taken off and no more: "a\0b\0" is 4 bytes and lists as 3, a lone NUL lists as 0, and
    // "12345" keeps all 5.
    SetAttribute(file_, "user.DosStream.typed:$DATA", std::string("abc\0", 4));
    SetAttribute(file_, "user.DosStream.untyped", std::string("u\0", 2));
    SetAttribute(file_, "user.DosStream.no nul:$DATA", "12345");
    SetAttribute(file_, "user.DosStream.one nul:$DATA", std::string(1, '\0'));
    SetAttribute(file_, "user.DosStream.failed write:$DATA", "");
    SetAttribute(file_, "user.DosStream.nul inside:$DATA", std::string("a\0b\0", 4));
    SetAttribute(file_, "user.DOSATTRIB", "not a stream");
    SetAttribute(file_, "user.other", "not a stream");

    const auto listing = faults::ListAll(dir_.u16("f.txt"), BackupWalk());

    EXPECT_EQ(listing.streams, Expected(file_, 4,
                                        {{"user.DosStream.typed:$DATA", {u":typed:$DATA", 3}},
                                         {"user.DosStream.untyped", {u":untyped:$DATA", 1}},
                                         {"user.DosStream.no nul:$DATA", {u":no nul:$DATA", 5}},
                                         {"user.DosStream.one nul:$DATA", {u":one nul:$DATA", 0}},
                                         {"user.DosStream.failed write:$DATA", {u":failed write:$DATA", 0}},
                                         {"user.DosStream.nul inside:$DATA", {u":nul inside:$DATA", 3}}}));
    // End of file is how a stream enumeration says it has no more rows, so this tells a complete
    // listing from one that broke off.
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
    const std::vector<std::pair<std::string, std::string>> saves{
        {"typed", "abc"}, {"untyped", "u"}, {"no nul", "12345"}, {"one nul", ""},
        {"failed write", ""}, {"nul inside", std::string("a\0b", 3)}};
    for (const auto& [name, bytes] : saves) {
        SCOPED_TRACE(name);
        const fs::path saved = dir_.path() / ("saved " + name);
        // The copy is given the listed size, without the server's NUL; the two empty streams go
        // through with size 0 and must also end without a report.
        const auto run = RunCopy(dir_.u16("f.txt:" + name + ":$DATA"), testsupport::U16(saved),
                                 static_cast<std::int64_t>(bytes.size()));
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, "&Ok");
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes);
    }
}

TEST_P(AttributeStreams, FolderListsItsStreamsOnly)
{
    const fs::path folder = dir_.path() / "d";
    fs::create_directory(folder);
    SetAttribute(folder, "user.DosStream.ADS on Folder:$DATA", std::string("folder\0", 7));

    const auto listing = faults::ListAll(dir_.u16("d"), BackupWalk());

    // No ::$DATA row comes first, as it would for a file. The 7 stored bytes list as 6.
    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u":ADS on Folder:$DATA", 6}}));
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_EQ(faults::ListAll(testsupport::U16(dir_.path()), BackupWalk()).lastError,
              static_cast<DWORD>(ERROR_HANDLE_EOF))
        << "a folder without stream attributes has no data stream";
}

TEST_P(AttributeStreams, NameThatIsNotUtf8IsListedAndSavedByteForByte)
{
    testsupport::WriteBytes(file_, "main");
    SetAttribute(file_, "user.DosStream.caf\xE9\xFF:$DATA", std::string("latin-1\0", 8));
    // FromUtf8 turns each byte that is not UTF-8 into one unit, 0xE9 into U+DCE9 and 0xFF into
    // U+DCFF, so the name can pass through UTF-16 calls and come back as the same bytes.
    const std::u16string name = u":" + platform::FromUtf8("caf\xE9\xFF") + u":$DATA";

    const auto listing = faults::ListAll(dir_.u16("f.txt"), BackupWalk());

    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", 4}, {name, 7}}));
    const fs::path saved = dir_.path() / "saved";
    const auto run = RunCopy(dir_.u16("f.txt") + name, testsupport::U16(saved), 7);
    EXPECT_TRUE(run.report.empty()) << run.report;
    EXPECT_EQ(testsupport::ReadBytes(saved), "latin-1");
}

// Windows cannot name a stream holding '/', '\' or ':', nor one without a
// name: such attributes are left out, the others still listed, and no path
// reaches them.
TEST_P(AttributeStreams, NamesWindowsForbidsAreLeftOut)
{
    testsupport::WriteBytes(file_, "main");
    for (const std::string name : {"sl/ash", "back\\slash", "co:lon", ""})
        SetAttribute(file_, "user.DosStream." + name + ":$DATA", std::string("bad\0", 4));
    SetAttribute(file_, "user.DosStream.", std::string("bad\0", 4));
    SetAttribute(file_, "user.DosStream.good:$DATA", std::string("good\0", 5));

    const auto listing = faults::ListAll(dir_.u16("f.txt"), BackupWalk());

    EXPECT_EQ(listing.streams, (std::vector<Listed>{{u"::$DATA", 4}, {u":good:$DATA", 4}}));
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
    // Attributes with these names were set above, so a path passed on without a check of its name
    // could reach one.
    for (const std::string path : {"f.txt:co:lon:$DATA", "f.txt:co:lon", "f.txt:back\\slash"}) {
        SCOPED_TRACE(path);
        HANDLE handle = CreateFileW(platform::Wide(dir_.u16(path)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
}

TEST_P(AttributeStreams, ThousandStreamsAreAllListedInOrder)
{
    // Some file systems, ext4 by default among them, give one file's attributes too little room
    // for a thousand entries.
    faults::ScratchMount tmpfs(faults::ScratchMount::Kind::Tmpfs, testsupport::PlainTestParent(), 8192);
    REQUIRE_MOUNT(tmpfs);
    const fs::path file = tmpfs.root() / "many.txt";
    testsupport::WriteBytes(file, "main");
    std::vector<std::pair<std::string, Listed>> byAttribute;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "s" + std::to_string(i);
        // Sizes run from 0 to 49 and repeat: i = 123 stores 23 letters and a NUL, 24 bytes, and
        // must list as 23. For i = 0, 50, 100 and so on the NUL is all there is, an empty stream
        // among full ones.
        SetAttribute(file, "user.DosStream." + name + ":$DATA", std::string(i % 50, 'x') + '\0');
        byAttribute.push_back({"user.DosStream." + name + ":$DATA",
                               {u":" + platform::FromUtf8(name) + u":$DATA", i % 50}});
    }

    const auto listing = faults::ListAll(testsupport::U16(file), BackupWalk());

    // Expected is built from the attributes found on the file, so one missing there would be
    // missing from both sides of the next comparison. The count catches that: 1,000 attributes and
    // the main stream.
    EXPECT_EQ(listing.streams.size(), 1001u);
    EXPECT_EQ(listing.streams, Expected(file, 4, byAttribute));
    EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
}

// Values about a page long, where a first read's room ends, and the
// largest Linux reads, in the order that makes a small one follow a large
// one: each listed with its size and saved byte for byte.
TEST_P(AttributeStreams, ValuesOfAnySizeLinuxReadsAreListedAndSavedWhole)
{
    faults::ScratchMount tmpfs(faults::ScratchMount::Kind::Tmpfs, testsupport::PlainTestParent(), 8192);
    REQUIRE_MOUNT(tmpfs);
    const fs::path file = tmpfs.root() / "sizes.txt";
    testsupport::WriteBytes(file, "main");
    struct Value {
        std::string name;
        std::string bytes;
        bool serversNul;
    };
    // With the NUL, the first three store 4095, 4096 and 4097 bytes, just below, at and just above
    // a 4096-byte page. "page no nul" also stores 4097, but all of them count. 65535 and a NUL
    // make 65536, the most Linux allows in one value.
    const std::vector<Value> values{
        {"page less two", faults::Pattern(4094), true}, {"page less one", faults::Pattern(4095), true},
        {"page", faults::Pattern(4096), true},          {"page no nul", faults::Pattern(4097), false},
        {"largest", faults::Pattern(65535), true},      {"small after", "tail", true},
    };
    std::vector<std::pair<std::string, Listed>> byAttribute;
    for (const auto& value : values) {
        const std::string attribute = "user.DosStream." + value.name + ":$DATA";
        // A value stored without the NUL must not itself end in a zero byte, which would be taken
        // for the server's and left out of the size.
        SetAttribute(file, attribute, value.bytes + (value.serversNul ? std::string(1, '\0') : std::string()));
        byAttribute.push_back({attribute, {u":" + platform::FromUtf8(value.name) + u":$DATA",
                                           static_cast<std::int64_t>(value.bytes.size())}});
    }

    EXPECT_EQ(faults::ListAll(testsupport::U16(file), BackupWalk()).streams, Expected(file, 4, byAttribute));
    // Saves run in the order of values, whatever order the file system lists, so the 4-byte tail
    // is read right after the 65535-byte stream.
    for (const auto& value : values) {
        SCOPED_TRACE(value.name);
        const fs::path saved = tmpfs.root() / ("saved " + value.name);
        const auto run = RunCopy(platform::FromUtf8(file.string() + ":" + value.name + ":$DATA"),
                                 testsupport::U16(saved), static_cast<std::int64_t>(value.bytes.size()));
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(testsupport::ReadBytes(saved), value.bytes);
    }
}

// A walk reuses the room of the one before it: each lists its own streams
// and nothing left from a larger walk, nor misses any of a larger one.
TEST_P(AttributeStreams, EachWalkListsItsOwnStreamsOnly)
{
    const fs::path large = dir_.path() / "large.txt";
    testsupport::WriteBytes(large, "large");
    for (const std::string name : {"one", "two", "three"})
        SetAttribute(large, "user.DosStream." + name + ":$DATA", name + '\0');
    testsupport::WriteBytes(file_, "main");
    SetAttribute(file_, "user.DosStream.only:$DATA", std::string("only\0", 5));

    // The first round puts the small listing after the large one, the second also the large one
    // after the small. Leftovers would show as extra rows in f.txt, room kept too small as missing
    // rows in large.txt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(faults::ListAll(dir_.u16("large.txt"), BackupWalk()).streams,
                  Expected(large, 5,
                           {{"user.DosStream.one:$DATA", {u":one:$DATA", 3}},
                            {"user.DosStream.two:$DATA", {u":two:$DATA", 3}},
                            {"user.DosStream.three:$DATA", {u":three:$DATA", 5}}}));
        EXPECT_EQ(faults::ListAll(dir_.u16("f.txt"), BackupWalk()).streams,
                  (std::vector<Listed>{{u"::$DATA", 4}, {u":only:$DATA", 4}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, AttributeStreams, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "backup_walk" : "find_stream"; });

// Runs `check` in a child process without root's right to read any file
// (as nobody when the test runs as root); its exit status is the answer.
int AsUnprivileged(const std::function<int()>& check)
{
    // The child is a copy of the process, so the rights it drops stay dropped for it alone. A
    // failed EXPECT there would not reach the parent's results, so check must return its answer.
    // An exit status keeps 8 bits: answers must lie in 0 to 255, and 200 is taken by a failure to
    // drop the rights.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first and the user last, because a process that is no longer root may not
        // change its groups. The real, effective and saved ids are all set, so none is left to
        // return to root with.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) < 0 || ::setresgid(65534, 65534, 65534) < 0
                                 || ::setresuid(65534, 65534, 65534) < 0))
            ::_exit(200);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status; -1 lies outside 0 to 255, so it cannot be
    // mistaken for an answer.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AttributeStreamsUnreadable, BothStrategiesAndTheOpenSayAccessIsDenied)
{
    REQUIRE_PLAIN_FS();
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    // The other user must be able to pass through the folder, or the denial would come from the
    // folder and not from the file under test.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path file = dir.path() / "f.txt";
    testsupport::WriteBytes(file, "main");
    SetAttribute(file, "user.DosStream.secret:$DATA", std::string("secret\0", 7));
    // Comes after the attribute is set, since Linux ties user attributes to the file's own read
    // and write bits. With no bits left even an owner who is not root is denied.
    fs::permissions(file, fs::perms::none);
    const std::u16string path = dir.u16("f.txt");

    for (const bool backupWalk : {false, true}) {
        SCOPED_TRACE(backupWalk ? "backup walk" : "find stream");
        // The last error becomes the exit status, 5 for ERROR_ACCESS_DENIED; 100 means some stream
        // was listed, be it only the main one.
        EXPECT_EQ(AsUnprivileged([&] {
                      const auto listing = faults::ListAll(path, backupWalk);
                      return listing.streams.empty() ? static_cast<int>(listing.lastError) : 100;
                  }),
                  ERROR_ACCESS_DENIED);
    }
    // An open by name must give the same error, not the ERROR_INVALID_NAME that a stream without
    // an attribute gets.
    EXPECT_EQ(AsUnprivileged([&] {
                  HANDLE handle = CreateFileW(platform::Wide(path + u":secret:$DATA"), GENERIC_READ, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, 0, nullptr);
                  return handle == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 100;
              }),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(faults::ListAll(path, false).streams.size(), ::geteuid() == 0 ? 2u : 0u)
        << "root still reads it";
}

// A Mac client's resource fork in an AppleDouble file "._f.txt" the user
// may not read: the other streams are listed, the note names the file.
TEST(AttributeStreamsUnreadable, AnAppleDoubleFileThatMayNotBeReadIsNamed)
{
    REQUIRE_PLAIN_FS();
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path file = dir.path() / "f.txt";
    testsupport::WriteBytes(file, "main");
    SetAttribute(file, "user.DosStream.com.apple.quarantine:$DATA", std::string("0083;\0", 6));
    // Two entries: the resource fork (id 2) at 82, 4 bytes; Finder info (id 9) at 50, 32 bytes.
    const std::string sidecar = std::string("\0\5\x16\7\0\2\0\0", 8) + std::string(17, '\0') + "\2"
        + std::string("\0\0\0\2\0\0\0\x52\0\0\0\4\0\0\0\x09\0\0\0\x32\0\0\0\x20", 24) + std::string(32, '\0')
        + "fork";
    // The pieces must add up to the offsets above: 8 + 17 + 1 + 24 bytes put the Finder info at
    // 50, and its 32 bytes put the fork at 82. Changing the length of one piece means changing the
    // offsets after it.
    testsupport::WriteBytes(dir.path() / "._f.txt", sidecar);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Listed before the sidecar's rights are taken away, which shows its header is well formed:
    // when AFP_Resource is missing below, the permissions are the cause.
    EXPECT_EQ(faults::ListAll(dir.u16("f.txt"), false).streams.back(), (Listed{u":AFP_Resource:$DATA", 4}))
        << "the header read where it may be";
    fs::permissions(dir.path() / "._f.txt", fs::perms::none);
    const std::u16string path = dir.u16("f.txt");

    for (const bool backupWalk : {false, true}) {
        SCOPED_TRACE(backupWalk ? "backup walk" : "find stream");
        EXPECT_EQ(AsUnprivileged([&] {
                      const auto listing = faults::ListAll(path, backupWalk);
                      // Compared inside the child, as only a number gets back. The unreadable
                      // sidecar costs just its own row; the quarantine stream's 6 stored bytes
                      // still list as 5.
                      const std::vector<Listed> expected{{u"::$DATA", 4}, {u":com.apple.quarantine:$DATA", 5}};
                      return listing.streams == expected ? 0 : 100;
                  }),
                  0);
    }
    EXPECT_EQ(AsUnprivileged([&] {
                  const std::u16string note = platform::HiddenStreamsNote(path);
                  return note == u" \u2013 AFP_Resource not listed: \"._f.txt\" cannot be read (err(5))" ? 0 : 100;
              }),
              0);
    // Asked for by name, the fork is reported as denied and not as absent, in line with the note.
    EXPECT_EQ(AsUnprivileged([&] {
                  HANDLE handle = CreateFileW(platform::Wide(path + u":AFP_Resource"), GENERIC_READ, FILE_SHARE_READ,
                                              nullptr, OPEN_EXISTING, 0, nullptr);
                  return handle == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 100;
              }),
              ERROR_ACCESS_DENIED);
}

enum class Change { Shrunk, Grown, Removed };

void PrintTo(Change change, std::ostream* out)
{
    // Indexed by the enum's value, so the words must keep the order of Change, and a new value
    // needs a word here or the index runs past the end.
    const char* names[] = {"shrunk", "grown", "removed"};
    *out << names[static_cast<int>(change)];
}

class AttributeStreamChanged : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override
    {
        REQUIRE_PLAIN_FS();
        faults::WarmUpWindows();
    }
};

// As on NTFS: the copy moves the listed size of what the stream holds when
// it is opened, and says so when that is less.
TEST_P(AttributeStreamChanged, CopiesTheListedBytesOrReportsWhyNot)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    const fs::path file = dir.path() / "f.txt";
    testsupport::WriteBytes(file, "main");
    const std::string bytes = faults::Pattern(3000);
    SetAttribute(file, "user.DosStream.s:$DATA", bytes + '\0');
    // Listed while the stream still holds 3,000 bytes; the switch then changes it, and the copy
    // below is given the old size.
    ASSERT_EQ(faults::ListedSize(file, u":s:$DATA", false), 3000);
    // Each stored size has the NUL on top: the shrunk value is 1,001 bytes for a stream of 1,000,
    // the grown one 3,005 for a stream of 3,004.
    switch (GetParam()) {
    case Change::Shrunk: SetAttribute(file, "user.DosStream.s:$DATA", bytes.substr(0, 1000) + '\0'); break;
    case Change::Grown: SetAttribute(file, "user.DosStream.s:$DATA", bytes + "more" + '\0'); break;
    case Change::Removed: ASSERT_EQ(::removexattr(file.c_str(), "user.DosStream.s:$DATA"), 0); break;
    }
    const std::string source = (dir.path() / "f.txt:s:$DATA").string();
    const fs::path saved = dir.path() / "saved";

    const auto run = RunCopy(platform::FromUtf8(source), testsupport::U16(saved), 3000);

    switch (GetParam()) {
    case Change::Shrunk:
        // The stream ends 2,000 bytes before the listed size, which is reported as end of file;
        // the partial file stays, holding the 1,000 bytes that were read.
        EXPECT_EQ(run.report, "Cannot read file \"" + source + "\". " + faults::SystemText(ERROR_HANDLE_EOF)
                                  + faults::PartialFileNote(1000, 3000, saved));
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes.substr(0, 1000));
        break;
    case Change::Grown:
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, "&Ok");
        EXPECT_EQ(testsupport::ReadBytes(saved), bytes) << "exactly the listed bytes";
        break;
    case Change::Removed:
        // Without its attribute the stream fails at the open, before a byte is read, and no target
        // file may be left behind.
        EXPECT_EQ(run.report, "Cannot open file \"" + source + "\". " + faults::SystemText(ERROR_INVALID_NAME));
        EXPECT_FALSE(fs::exists(saved));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, AttributeStreamChanged,
                         ::testing::Values(Change::Shrunk, Change::Grown, Change::Removed));

// Creating and writing streams stay as on any file system without named
// streams: refused as a name the system cannot take; the stream and the
// file are left as they were.
TEST(AttributeStreamsWritten, WritingOrCreatingIsRefused)
{
    REQUIRE_PLAIN_FS();
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    const fs::path file = dir.path() / "f.txt";
    testsupport::WriteBytes(file, "main");
    SetAttribute(file, "user.DosStream.s:$DATA", std::string("kept\0", 5));
    struct Attempt {
        const char* path;
        DWORD access;
        DWORD disposition;
    };
    // The third attempt asks only for read access, but CREATE_ALWAYS would replace the stream. The
    // last names a stream that does not exist; the others name the one set above, with and without
    // its type.
    for (const Attempt& attempt : {Attempt{"f.txt:s", GENERIC_WRITE, OPEN_EXISTING},
                                   Attempt{"f.txt:s:$DATA", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
                                   Attempt{"f.txt:s", GENERIC_READ, CREATE_ALWAYS},
                                   Attempt{"f.txt:s", GENERIC_READ | GENERIC_WRITE, TRUNCATE_EXISTING},
                                   Attempt{"f.txt:new", GENERIC_WRITE, CREATE_NEW}}) {
        SCOPED_TRACE(attempt.path);
        HANDLE handle = CreateFileW(platform::Wide(dir.u16(attempt.path)), attempt.access, 0, nullptr,
                                    attempt.disposition, 0, nullptr);
        EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    EXPECT_EQ(faults::ListAll(dir.u16("f.txt"), false).streams,
              (std::vector<Listed>{{u"::$DATA", 4}, {u":s:$DATA", 4}}));
    EXPECT_EQ(testsupport::ReadBytes(file), "main");
    // A colon is an ordinary character in a Linux file name, so a path passed on unsplit could
    // have made a file called f.txt:new beside f.txt.
    EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename(), "f.txt") << "nothing else was made";
}

} // namespace
