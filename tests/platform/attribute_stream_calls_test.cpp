// The stand-in's calls on streams a file server keeps in user.DosStream
// attributes of a file on the build folder's own file system: which
// attribute a stream is, opening one for reading, and the backup walk's
// records and handles. Attributes written here with setxattr.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::HandleGuard;
using platformtest::Open;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

void SetAttribute(const fs::path& path, const std::string& name, const std::string& value)
{
    ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
}

struct Row {
    std::u16string name;
    LONGLONG size = 0;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << platform::ToUtf8(row.name) << " " << row.size;
}

std::vector<Row> FoundStreams(const std::u16string& path)
{
    std::vector<Row> rows;
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::Wide(path), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "FindFirstStreamW failed with " << GetLastError();
        return rows;
    }
    do
        rows.push_back({platform::FromWide(data.cStreamName), data.StreamSize.QuadPart});
    while (FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    FindClose(find);
    return rows;
}

HANDLE OpenForBackup(const std::u16string& path)
{
    return Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

// One record of a backup walk: its head's name and size, and its data as
// read from it.
struct Record {
    std::u16string name;
    LONGLONG size = 0;
    std::string data;
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Record& record)
{
    return out << "{" << platform::ToUtf8(record.name) << ", size " << record.size << ", data \"" << record.data
               << "\"}";
}

// Walks the backup stream record by record as a lister does: the head,
// the name, then the record's data in one read. Fails the test on a call
// that fails.
std::vector<Record> BackupRecords(HANDLE handle)
{
    std::vector<Record> records;
    LPVOID context = nullptr;
    for (;;) {
        WIN32_STREAM_ID head{};
        DWORD read = 0;
        const DWORD headSize = offsetof(WIN32_STREAM_ID, cStreamName);
        if (!BackupRead(handle, reinterpret_cast<LPBYTE>(&head), headSize, &read, FALSE, FALSE, &context)) {
            ADD_FAILURE() << "reading a head failed with " << GetLastError();
            break;
        }
        if (read == 0)
            break;
        Record& record = records.emplace_back();
        record.size = head.Size.QuadPart;
        std::u16string name(head.dwStreamNameSize / 2, u'\0');
        if (!name.empty()
            && !BackupRead(handle, reinterpret_cast<LPBYTE>(name.data()), head.dwStreamNameSize, &read, FALSE, FALSE,
                           &context)) {
            ADD_FAILURE() << "reading a name failed with " << GetLastError();
            break;
        }
        record.name = name;
        record.data.resize(static_cast<std::size_t>(record.size));
        if (!record.data.empty()
            && !BackupRead(handle, reinterpret_cast<LPBYTE>(record.data.data()), static_cast<DWORD>(record.size),
                           &read, FALSE, FALSE, &context)) {
            ADD_FAILURE() << "reading the data of " << platform::ToUtf8(name) << " failed with " << GetLastError();
            break;
        }
        record.data.resize(read);
    }
    DWORD ignored = 0;
    BackupRead(handle, nullptr, 0, &ignored, TRUE, FALSE, &context);
    return records;
}

class AttributeStreamCalls : public testing::Test {
protected:
    void SetUp() override { REQUIRE_PLAIN_FS(); }
    ScratchDir dir_{testsupport::PlainTestParent()};
    const fs::path file_ = dir_.path() / "f.txt";
};

// A file carrying both forms of one stream's attribute: the typed one,
// Samba's default layout, is the stream. Both listings show it once, with
// its size, and opening it, by either form of its name, reads its bytes.
TEST_F(AttributeStreamCalls, OfBothFormsOfAStreamsAttributeTheTypedOneIsTheStream)
{
    WriteBytes(file_, "main");
    SetAttribute(file_, "user.DosStream.s", std::string("untyped, longer\0", 16));
    SetAttribute(file_, "user.DosStream.s:$DATA", std::string("typed\0", 6));

    EXPECT_EQ(FoundStreams(dir_.u16("f.txt")), (std::vector<Row>{{u"::$DATA", 4}, {u":s:$DATA", 5}}));
    HandleGuard walked(OpenForBackup(dir_.u16("f.txt")));
    ASSERT_TRUE(walked.valid()) << GetLastError();
    EXPECT_EQ(BackupRecords(walked.get()),
              (std::vector<Record>{{u"", 4, "main"}, {u":s:$DATA", 5, "typed"}}));
    for (const std::string path : {"f.txt:s:$DATA", "f.txt:s"}) {
        SCOPED_TRACE(path);
        HandleGuard stream(Open(dir_.u16(path), GENERIC_READ, FILE_SHARE_READ));
        ASSERT_TRUE(stream.valid()) << GetLastError();
        EXPECT_EQ(testsupport::ReadRest(stream.get()), "typed");
    }
}

// Reading only, an attribute stream opens as a stream on NTFS does; with
// OPEN_ALWAYS, which would make a missing one, it says that it was there.
TEST_F(AttributeStreamCalls, OpensForReadingWhetherItMustExistOrWouldBeMade)
{
    WriteBytes(file_, "main");
    SetAttribute(file_, "user.DosStream.s:$DATA", std::string("stream\0", 7));
    for (const auto& [disposition, lastError] : {std::pair<DWORD, DWORD>{OPEN_EXISTING, ERROR_SUCCESS},
                                                 std::pair<DWORD, DWORD>{OPEN_ALWAYS, ERROR_ALREADY_EXISTS}}) {
        SCOPED_TRACE(disposition);
        SetLastError(12345);
        HandleGuard stream(Open(dir_.u16("f.txt:s:$DATA"), GENERIC_READ, FILE_SHARE_READ, disposition));
        ASSERT_TRUE(stream.valid()) << GetLastError();
        EXPECT_EQ(GetLastError(), lastError);
        EXPECT_EQ(testsupport::ReadRest(stream.get()), "stream");
    }
}

// Each stream record's data is that stream's own, also after the record
// before it was read.
TEST_F(AttributeStreamCalls, EachBackupRecordReadsItsOwnStreamsBytes)
{
    WriteBytes(file_, "main");
    SetAttribute(file_, "user.DosStream.first:$DATA", std::string("1st\0", 4));
    SetAttribute(file_, "user.DosStream.second:$DATA", std::string("the second\0", 11));
    SetAttribute(file_, "user.DosStream.third:$DATA", std::string("3\0", 2));
    HandleGuard handle(OpenForBackup(dir_.u16("f.txt")));
    ASSERT_TRUE(handle.valid()) << GetLastError();

    std::vector<Record> records = BackupRecords(handle.get());

    std::sort(records.begin() + 1, records.end(), [](const Record& a, const Record& b) { return a.name < b.name; });
    EXPECT_EQ(records, (std::vector<Record>{{u"", 4, "main"},
                                            {u":first:$DATA", 3, "1st"},
                                            {u":second:$DATA", 10, "the second"},
                                            {u":third:$DATA", 1, "3"}}));
}

// A walk continued with a handle to another file is refused and reads
// nothing; the walk then goes on with its own file's handle where it was.
TEST_F(AttributeStreamCalls, AWalkContinuedWithAnotherFilesHandleIsRefused)
{
    WriteBytes(file_, "main");
    SetAttribute(file_, "user.DosStream.s:$DATA", std::string("stream\0", 7));
    const fs::path other = dir_.path() / "other.txt";
    WriteBytes(other, "other");
    SetAttribute(other, "user.DosStream.o:$DATA", std::string("o\0", 2));
    HandleGuard walked(OpenForBackup(dir_.u16("f.txt")));
    HandleGuard foreign(OpenForBackup(dir_.u16("other.txt")));
    ASSERT_TRUE(walked.valid() && foreign.valid()) << GetLastError();
    LPVOID context = nullptr;
    char bytes[64]{};
    DWORD read = 0;
    ASSERT_TRUE(BackupRead(walked.get(), reinterpret_cast<LPBYTE>(bytes), 20, &read, FALSE, FALSE, &context));
    ASSERT_EQ(read, 20u); // the main data's head

    read = 7;
    EXPECT_FALSE(BackupRead(foreign.get(), reinterpret_cast<LPBYTE>(bytes), sizeof bytes, &read, FALSE, FALSE,
                            &context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(read, 0u);
    DWORD low = 7, high = 7;
    EXPECT_FALSE(BackupSeek(foreign.get(), 1, 0, &low, &high, &context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(low, 0u);

    ASSERT_TRUE(BackupRead(walked.get(), reinterpret_cast<LPBYTE>(bytes), sizeof bytes, &read, FALSE, FALSE,
                           &context));
    EXPECT_EQ(std::string(bytes, read), "main");
    DWORD ignored = 0;
    BackupRead(walked.get(), nullptr, 0, &ignored, TRUE, FALSE, &context);
}

} // namespace
