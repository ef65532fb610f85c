// The streams of one NTFS volume under each way of mounting it: listed by
// both strategies in the volume's order with their true sizes where the
// mount gives them (as "file:name" or as user.* attributes), the main
// stream alone where it gives none, a stream over 64 KiB left out where
// attributes cannot carry it; opened for reading only, walked with the
// bytes of each record, and saved as they are even when they change.
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "app/testdata.h"
#include "platform/hidden_streams.h"
#include "platform/posix/volumes/choose_kind.h"
#include "platform/runtime/exceptions.h"
#include "platform/win32.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/fault_support.h"
#include "tests/ntfs/ntfs_mounts.h"
#include "tests/support/test_data_bytes.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::Listed;
using ntfstest::Mount;

fs::path Root(Mount mount) { return ntfstest::MountOf(mount)->root(); }

// The named streams of an item in the volume's order, as the mount that
// shows NTFS streams lists them.
std::vector<std::string> VolumeOrder(const std::string& item)
{
    const fs::path path = Root(Mount::Windows) / item;
    std::string list(4096, '\0');
    const ssize_t got = ::getxattr(path.c_str(), "ntfs.streams.list", list.data(), list.size());
    EXPECT_GE(got, 0) << path;
    std::vector<std::string> names;
    for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);) {
        const std::size_t end = std::min(list.find('\0', at), static_cast<std::size_t>(got));
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// What a listing of `item` should give on `mount`.
std::vector<Listed> ExpectedStreams(Mount mount, const std::string& item)
{
    std::vector<Listed> rows;
    if (item != "d")
        rows.push_back({u"::$DATA", static_cast<std::int64_t>(ntfstest::MainBytes.size())});
    if (mount == Mount::None)
        return rows;
    for (const auto& name : VolumeOrder(item)) {
        const auto size = ntfstest::WrittenBytes(item, name).size();
        if (mount == Mount::Windows || size <= ntfstest::LargestAttributeStream)
            rows.push_back({u":" + platform::FromUtf8(name) + u":$DATA", static_cast<std::int64_t>(size)});
    }
    return rows;
}

class MountListing : public ::testing::TestWithParam<std::tuple<Mount, bool>> {
protected:
    void SetUp() override { REQUIRE_NTFS_MOUNTS(); }
    Mount mount() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
};

TEST_P(MountListing, ListsTheStreamsTheMountGives)
{
    ASSERT_EQ(VolumeOrder("f.txt").size(), ntfstest::FileStreams().size()) << "the volume holds every stream";
    for (const std::string item : {"f.txt", "g.txt", "d"}) {
        SCOPED_TRACE(item);
        const auto listing = faults::ListAll(testsupport::U16(Root(mount()) / item), BackupWalk());
        EXPECT_EQ(listing.streams, ExpectedStreams(mount(), item));
        EXPECT_EQ(listing.lastError, static_cast<DWORD>(ERROR_HANDLE_EOF));
    }
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountListing, ntfstest::EveryMountAndStrategy(), ntfstest::MountAndStrategyName);

std::string MountName(const ::testing::TestParamInfo<Mount>& info)
{
    std::ostringstream name;
    ntfstest::PrintTo(info.param, &name);
    return name.str();
}

class MountWithAttributes : public ::testing::TestWithParam<Mount> {
protected:
    void SetUp() override { REQUIRE_NTFS_MOUNTS(); }
    fs::path root() const { return Root(GetParam()); }
};

using MountOfEveryKind = MountWithAttributes;

// Everything a backup walk of `path` yields: each named stream's data.
std::map<std::u16string, std::string> BackupStreams(const fs::path& path)
{
    std::map<std::u16string, std::string> streams;
    HANDLE file = CreateFileW(platform::Wide(testsupport::U16(path)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    if (file == INVALID_HANDLE_VALUE)
        return streams;
    std::string all;
    LPVOID context = nullptr;
    char buffer[3000]; // smaller than a stream, so reads stop inside records
    for (DWORD got = 1; got > 0;) {
        got = 0;
        EXPECT_TRUE(BackupRead(file, reinterpret_cast<LPBYTE>(buffer), sizeof buffer, &got, FALSE, FALSE, &context))
            << GetLastError();
        all.append(buffer, got);
        if (::testing::Test::HasFailure())
            break;
    }
    DWORD ignored = 0;
    BackupRead(file, nullptr, 0, &ignored, TRUE, FALSE, &context);
    CloseHandle(file);
    const auto number = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(all[at + static_cast<std::size_t>(i)]);
        return value;
    };
    for (std::size_t at = 0; at + 20 <= all.size();) {
        const auto id = number(at, 4);
        const auto size = static_cast<std::size_t>(number(at + 8, 8));
        const auto nameSize = static_cast<std::size_t>(number(at + 16, 4));
        std::u16string name(nameSize / 2, u'\0');
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = static_cast<char16_t>(number(at + 20 + 2 * i, 2));
        at += 20 + nameSize;
        if (id == BACKUP_ALTERNATE_DATA)
            streams[name] = all.substr(at, size);
        at += size;
    }
    return streams;
}

TEST_P(MountWithAttributes, EachBackupRecordCarriesItsStreamsBytes)
{
    std::map<std::u16string, std::string> expected;
    for (const auto& stream : ntfstest::FileStreams())
        if (GetParam() == Mount::Windows || stream.bytes.size() <= ntfstest::LargestAttributeStream)
            expected[u":" + platform::FromUtf8(stream.name) + u":$DATA"] = stream.bytes;
    EXPECT_EQ(BackupStreams(root() / "f.txt"), expected);
    EXPECT_EQ(BackupStreams(root() / "d"),
              (std::map<std::u16string, std::string>{
                  {u":" + platform::FromUtf8(ntfstest::FolderStream().name) + u":$DATA",
                   ntfstest::FolderStream().bytes}}));
}

HANDLE Open(const fs::path& path, DWORD access, DWORD disposition)
{
    return CreateFileW(platform::Wide(testsupport::U16(path)), access, FILE_SHARE_READ, nullptr, disposition, 0,
                       nullptr);
}

// Read as they are; refused for writing as on any volume without
// Windows-style streams; a stream over 64 KiB is too large to be read.
TEST_P(MountWithAttributes, StreamsOpenForReadingOnly)
{
    const fs::path file = root() / "f.txt";
    for (const std::string name : {"small", "ends in NUL", "exactly 64 KiB", "DosStream.x"}) {
        SCOPED_TRACE(name);
        HANDLE handle = Open(testsupport::StreamPath(file, name), GENERIC_READ, OPEN_EXISTING);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
        EXPECT_EQ(testsupport::ReadRest(handle), ntfstest::WrittenBytes("f.txt", name));
        CloseHandle(handle);
    }
    HANDLE existing = Open(testsupport::StreamPath(file, "small"), GENERIC_READ, OPEN_ALWAYS);
    EXPECT_NE(existing, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(existing);
    struct Refused {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    for (const Refused& refused : {Refused{"small", GENERIC_WRITE, OPEN_EXISTING, ERROR_INVALID_NAME},
                                   Refused{"small", GENERIC_READ, CREATE_ALWAYS, ERROR_INVALID_NAME},
                                   Refused{"new", GENERIC_WRITE, CREATE_NEW, ERROR_INVALID_NAME},
                                   Refused{"missing", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
                                   Refused{"big", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_TOO_LARGE}}) {
        SCOPED_TRACE(refused.name);
        EXPECT_EQ(Open(testsupport::StreamPath(file, refused.name), refused.access, refused.disposition),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), refused.error);
    }
    EXPECT_EQ(testsupport::ReadBytes(file), ntfstest::MainBytes);
}

// The test data set stops at its first stream with the reason, naming the
// file, as on any file system without Windows-style streams.
TEST_P(MountWithAttributes, TestDataSetStopsAtItsFirstStream)
{
    testsupport::ScratchDir dir(root());
    testsupport::InDirectory here(dir.path());
    try {
        app::WriteTestDataSet();
        FAIL() << "creating a named stream succeeded";
    } catch (const runtime::EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + (dir.path() / "velmora.txt:ZZZ").string()
                                                 + "\". " + faults::SystemText(ERROR_INVALID_NAME));
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "velmora.txt"), testsupport::BomLe("ABCDEFG"));
    char names[256];
    EXPECT_EQ(::listxattr((dir.path() / "velmora.txt").c_str(), names, sizeof names), 0) << "no stream was made";
}

// A link that is not followed is judged by the volume it lies on, as any
// item there: a dangling link or a placeholder has the layout of its
// volume, and a link that leads nowhere gets no note (its listing fails).
TEST_P(MountOfEveryKind, ALinkNotFollowedHasTheLayoutOfItsVolume)
{
    const auto volume = platform::posix::ChooseVolumeKind((root() / "g.txt").string(), true);
    ASSERT_EQ(volume.error, 0);
    for (const std::string item : {"cloud", "dangling"}) {
        SCOPED_TRACE(item);
        const auto link = platform::posix::ChooseVolumeKind((root() / item).string(), false);
        EXPECT_EQ(link.error, 0);
        EXPECT_EQ(link.kind, volume.kind);
    }
    EXPECT_EQ(platform::HiddenStreamsNote(testsupport::U16(root() / "dangling")), u"");
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountOfEveryKind,
                         ::testing::Values(Mount::Windows, Mount::Defaults, Mount::Xattr, Mount::LowNtfs, Mount::None),
                         MountName);

INSTANTIATE_TEST_SUITE_P(Mounts, MountWithAttributes,
                         ::testing::Values(Mount::Defaults, Mount::Xattr, Mount::LowNtfs), MountName);

// The none mount refuses every stream path as a name it cannot take.
TEST(MountWithoutStreams, StreamPathsAreInvalidNames)
{
    REQUIRE_NTFS_MOUNTS();
    for (const std::string name : {"small", "missing"}) {
        EXPECT_EQ(Open(testsupport::StreamPath(Root(Mount::None) / "f.txt", name), GENERIC_READ, OPEN_EXISTING),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
    }
}

enum class Change { Shrunk, Grown, Removed };

void PrintTo(Change change, std::ostream* out)
{
    const char* names[] = {"shrunk", "grown", "removed"};
    *out << names[static_cast<int>(change)];
}

class StreamChanged : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS_MOUNTS();
        faults::WarmUpWindows();
    }
};

// As on NTFS: the copy moves the listed size of what the stream holds when
// it is opened, and says so when that is less; nothing is reported saved
// that was not.
TEST_P(StreamChanged, CopiesTheListedBytesOrReportsWhyNot)
{
    testsupport::ScratchDir dir(Root(Mount::Defaults));
    const fs::path file = dir.path() / "f.txt";
    testsupport::WriteBytes(file, "main");
    const std::string bytes = faults::Pattern(3000);
    ASSERT_EQ(::setxattr(file.c_str(), "user.s", bytes.data(), bytes.size(), 0), 0);
    ASSERT_EQ(faults::ListedSize(file, u":s:$DATA", false), 3000);
    ASSERT_EQ(faults::ListedSize(file, u":s:$DATA", true), 3000);
    const std::string shorter = bytes.substr(0, 1000);
    const std::string longer = bytes + "more";
    switch (GetParam()) {
    case Change::Shrunk: ASSERT_EQ(::setxattr(file.c_str(), "user.s", shorter.data(), shorter.size(), 0), 0); break;
    case Change::Grown: ASSERT_EQ(::setxattr(file.c_str(), "user.s", longer.data(), longer.size(), 0), 0); break;
    case Change::Removed: ASSERT_EQ(::removexattr(file.c_str(), "user.s"), 0); break;
    }
    const std::string source = (dir.path() / "f.txt:s:$DATA").string();
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    const fs::path target = out.path() / "saved";

    const auto run = faults::RunCopy(platform::FromUtf8(source), testsupport::U16(target), 3000);

    switch (GetParam()) {
    case Change::Shrunk:
        EXPECT_EQ(run.report, "Cannot read file \"" + source + "\". " + faults::SystemText(ERROR_HANDLE_EOF)
                                  + ": 1000 of 3000 bytes were copied.");
        EXPECT_EQ(testsupport::ReadBytes(target), shorter);
        break;
    case Change::Grown:
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, "&Ok");
        EXPECT_EQ(testsupport::ReadBytes(target), bytes) << "exactly the listed bytes";
        break;
    case Change::Removed:
        EXPECT_EQ(run.report, "Cannot open file \"" + source + "\". " + faults::SystemText(ERROR_INVALID_NAME));
        EXPECT_FALSE(fs::exists(target));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, StreamChanged, ::testing::Values(Change::Shrunk, Change::Grown, Change::Removed));

} // namespace
