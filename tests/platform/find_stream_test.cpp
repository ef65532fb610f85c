#include <filesystem>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::U16;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

using Listing = std::vector<std::pair<std::u16string, LONGLONG>>;

struct FindResult {
    Listing streams;
    DWORD firstError = 0; // when FindFirstStreamW failed
    DWORD endError = 0;   // the error FindNextStreamW ended with
};

FindResult FindAll(const std::u16string& path)
{
    FindResult result;
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::Wide(path), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE) {
        result.firstError = GetLastError();
        return result;
    }
    do {
        result.streams.emplace_back(platform::FromWideBounded(data.cStreamName, std::size(data.cStreamName)),
                                    data.StreamSize.QuadPart);
    } while (FindNextStreamW(find, &data));
    result.endError = GetLastError();
    EXPECT_TRUE(FindClose(find));
    return result;
}

TEST(FindStreamTest, FileWithOnlyItsMainStream)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "12345");
    const auto result = FindAll(dir.u16("f"));
    EXPECT_EQ(result.streams, (Listing{{u"::$DATA", 5}}));
    EXPECT_EQ(result.endError, ERROR_HANDLE_EOF);
}

TEST(FindStreamTest, NamedStreamsFollowInTheVolumesOrderWithTheirSizes)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = dir.path() / "f";
    WriteBytes(file, "main data");
    const std::string longName(255, 'L');
    const std::string cjk = "\xE9\x9B\xB2\xE6\xB5\xB7\xE7\x9F\xB3\xE7\x81\xAF"; // 雲海石灯
    const std::string emoji = "\xF0\x9F\x98\x80";                             // U+1F600, two UTF-16 units
    WriteBytes(file.string() + ":ZZZ", "zz");
    WriteBytes(file.string() + ":aaa", "a");
    WriteBytes(file.string() + ":empty", "");
    WriteBytes(file.string() + ":" + longName, "long");
    WriteBytes(file.string() + ":" + cjk, "cjk!");
    WriteBytes(file.string() + ":" + emoji, "smile");
    const auto result = FindAll(U16(file));
    const std::u16string longName16(255, u'L');
    EXPECT_EQ(result.streams, (Listing{{u"::$DATA", 9},
                                       {u":aaa:$DATA", 1},
                                       {u":empty:$DATA", 0},
                                       {u":" + longName16 + u":$DATA", 4},
                                       {u":ZZZ:$DATA", 2},
                                       {u":\u96F2\u6D77\u77F3\u706F:$DATA", 4},
                                       {u":\U0001F600:$DATA", 5}}));
    EXPECT_EQ(result.endError, ERROR_HANDLE_EOF);
}

TEST(FindStreamTest, FolderListsOnlyItsNamedStreams)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    fs::create_directory(dir.path() / "with");
    fs::create_directory(dir.path() / "without");
    WriteBytes(dir.path() / "with:note", "xyz");
    EXPECT_EQ(FindAll(dir.u16("with")).streams, (Listing{{u":note:$DATA", 3}}));
    const auto none = FindAll(dir.u16("without"));
    EXPECT_TRUE(none.streams.empty());
    EXPECT_EQ(none.firstError, ERROR_HANDLE_EOF);
}

TEST(FindStreamTest, PlainFileSystemHasOnlyMainStreams)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    EXPECT_EQ(FindAll(dir.u16("f")).streams, (Listing{{u"::$DATA", 3}}));
    EXPECT_EQ(FindAll(dir.u16()).firstError, ERROR_HANDLE_EOF);
}

struct MissingCase {
    std::string name;
    DWORD error;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class FindStreamMissingTest : public testing::TestWithParam<MissingCase> {};

TEST_P(FindStreamMissingTest, FailsWithTheDocumentedError)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "abc");
    EXPECT_EQ(FindAll(dir.u16(GetParam().name)).firstError, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindStreamMissingTest,
                         testing::Values(MissingCase{"nofile", ERROR_FILE_NOT_FOUND},
                                         MissingCase{"nodir/nofile", ERROR_PATH_NOT_FOUND},
                                         MissingCase{"f/x", ERROR_PATH_NOT_FOUND},
                                         MissingCase{"f:x:$FOO", ERROR_INVALID_NAME}));

TEST(FindStreamTest, EmptyPathIsAMissingPath)
{
    EXPECT_EQ(FindAll(u"").firstError, ERROR_PATH_NOT_FOUND);
}

TEST(FindStreamTest, OnlyStandardLevelAndNoFlags)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    WIN32_FIND_STREAM_DATA data{};
    EXPECT_EQ(FindFirstStreamW(platform::Wide(dir.u16("f")), FindStreamInfoMaxInfoLevel, &data, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindFirstStreamW(platform::Wide(dir.u16("f")), FindStreamInfoStandard, &data, 1),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FindStreamTest, AHandleUsedBeforeItWasClosedIsRefused)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::Wide(dir.u16("f")), FindStreamInfoStandard, &data, 0);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FindStreamTest, ClosedHandleIsRefused)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::Wide(dir.u16("f")), FindStreamInfoStandard, &data, 0);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CloseHandle(find)); // not a file handle
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
