/*
 * Checks the listing of a file's or folder's streams through FindFirstStreamW, FindNextStreamW and
 * FindClose. Most tests write streams, collect the rows with FindAll and compare names, sizes and
 * order, together with the error that ended the walk. The others drive the calls by hand, to test
 * arguments, stale handles and two searches stepped in turn. The first call already delivers a
 * row, so a target without streams fails at once with ERROR_HANDLE_EOF, the same code that ends a
 * normal walk.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::U16;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

using Listing = std::vector<std::pair<std::u16string, LONGLONG>>;

// Just one of the two errors is filled in by a walk: firstError when no search was opened, and
// then streams is empty, otherwise endError.
struct FindResult {
    Listing streams;
    DWORD firstError = 0; // when FindFirstStreamW failed
    DWORD endError = 0;   // the error FindNextStreamW ended with
};

// Walks a whole listing and keeps the rows in the order they come, so callers can check the order
// too.
FindResult FindAll(const std::u16string& path)
{
    FindResult result;
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::Wide(path), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE) {
        result.firstError = GetLastError();
        return result;
    }
    // The loop tests at its end because FindFirstStreamW has already filled data with the first
    // row; stepping first would lose it.
    do {
        result.streams.emplace_back(platform::FromWideBounded(data.cStreamName, std::size(data.cStreamName)),
                                    data.StreamSize.QuadPart);
    } while (FindNextStreamW(find, &data));
    // Read before FindClose, which could replace the last error.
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
    // The main stream appears with an empty name between the colons, and its size is that of the
    // file, here 5.
    EXPECT_EQ(result.streams, (Listing{{u"::$DATA", 5}}));
    EXPECT_EQ(result.endError, ERROR_HANDLE_EOF);
}

TEST(FindStreamTest, NamedStreamsFollowInTheVolumesOrderWithTheirSizes)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path file = dir.path() / "f";
    WriteBytes(file, "main data");
    // 255 UTF-16 units is the longest stream name NTFS allows. The suffix ":$DATA" and the leading
    // colon come on top of that in the row.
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
    // The order is the volume's and not that of writing: ZZZ was written first but comes after
    // aaa, empty and the L name. Letters compare without regard to case, or ZZZ would stand before
    // aaa. The emoji comes last because its first UTF-16 unit, 0xD83D, is above 0x96F2. Sizes
    // count bytes, so the empty stream is listed with 0.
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
    // A folder has no main stream, so there is no "::$DATA" row and the named stream comes first.
    EXPECT_EQ(FindAll(dir.u16("with")).streams, (Listing{{u":note:$DATA", 3}}));
    const auto none = FindAll(dir.u16("without"));
    EXPECT_TRUE(none.streams.empty());
    EXPECT_EQ(none.firstError, ERROR_HANDLE_EOF);
}

// The longest name NTFS keeps, in characters of three UTF-8 bytes, first
// in a folder's listing, then enough names that a listing's text must grow
// several times: each row keeps its own name and size.
TEST(FindStreamTest, ALongNameFirstAndManyAfterItKeepTheirRows)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    const fs::path folder = dir.path() / "many";
    fs::create_directory(folder);
    // One digit and 254 characters of three bytes make 255 UTF-16 units but 763 bytes of UTF-8, so
    // a buffer counted in units would be too small. The leading "0" sorts before the "s" of the
    // other names and puts this one first.
    std::string longName = "0";
    for (int i = 0; i < 254; ++i)
        longName += "\xE9\x9B\xB2"; // U+96F2
    WriteBytes(folder.string() + ":" + longName, "long");
    Listing expected{{u":0" + std::u16string(254, u'\u96F2') + u":$DATA", 4}};
    std::vector<std::pair<std::string, LONGLONG>> shorter;
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 0 to 6 in turn, so a row paired with its neighbour's size is noticed: s1
        // has 1 byte, s10 has 3 and s100 has 2.
        shorter.emplace_back("s" + std::to_string(i), i % 7);
        WriteBytes(folder.string() + ":" + shorter.back().first, std::string(static_cast<std::size_t>(i % 7), 'x'));
    }
    // Text order puts s10 and s100 before s2. Each size travels with its name in the pair.
    std::sort(shorter.begin(), shorter.end()); // the volume's order: these differ in digits only
    for (const auto& [name, size] : shorter)
        expected.emplace_back(u":" + U16(name) + u":$DATA", size);
    const auto result = FindAll(U16(folder));
    EXPECT_EQ(result.streams, expected);
    EXPECT_EQ(result.endError, ERROR_HANDLE_EOF);
}

TEST(FindStreamTest, PlainFileSystemHasOnlyMainStreams)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    EXPECT_EQ(FindAll(dir.u16("f")).streams, (Listing{{u"::$DATA", 3}}));
    // The scratch folder itself: a folder without named streams ends at once here too, as it does
    // on NTFS.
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

// "f/x" goes through a file as if it were a folder and counts as a missing path. The last row
// names an existing file, but with an unknown stream type, so the name is refused before any
// listing.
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
    // The file exists and could be listed, so the refusals come from the arguments alone: first
    // the info level, then a flags value other than 0.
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
    // The file has just its main stream, which the first call delivered, so this step finds the
    // end. After FindClose the same call must give ERROR_INVALID_HANDLE and not repeat the
    // remembered end.
    EXPECT_FALSE(FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Two searches open at once, stepped in turn, each give their own rows;
// a handle that names no search, or a search of files, gives none, even
// right after a step of another search.
TEST(FindStreamTest, EachHandleStepsItsOwnSearchOnly)
{
    REQUIRE_PLAIN_FS();
    ScratchDir dir(testsupport::PlainTestParent());
    for (const std::string name : {"a", "b"}) {
        const fs::path file = dir.path() / name;
        WriteBytes(file, name);
        for (const std::string stream : {"1", "2"}) {
            // On the plain file system an attribute such as "user.DosStream.a1:$DATA" is listed as
            // the stream ":a1:$DATA". The names differ between the files, so a row that came from
            // the wrong search shows. The size 2 takes in the literal's closing NUL.
            const std::string attribute = "user.DosStream." + name + stream + ":$DATA";
            ASSERT_EQ(::setxattr(file.c_str(), attribute.c_str(), "x", 2, 0), 0) << attribute;
        }
    }
    WIN32_FIND_STREAM_DATA a{};
    WIN32_FIND_STREAM_DATA b{};
    HANDLE findA = FindFirstStreamW(platform::Wide(dir.u16("a")), FindStreamInfoStandard, &a, 0);
    HANDLE findB = FindFirstStreamW(platform::Wide(dir.u16("b")), FindStreamInfoStandard, &b, 0);
    ASSERT_NE(findA, INVALID_HANDLE_VALUE);
    ASSERT_NE(findB, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> rowsA{platform::FromWide(a.cStreamName)};
    std::vector<std::u16string> rowsB{platform::FromWide(b.cStreamName)};
    // Two steps after the first row give three rows for each search. Taking turns would mix up the
    // rows if the searches shared a position.
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(FindNextStreamW(findA, &a));
        rowsA.push_back(platform::FromWide(a.cStreamName));
        ASSERT_TRUE(FindNextStreamW(findB, &b));
        rowsB.push_back(platform::FromWide(b.cStreamName));
    }
    EXPECT_EQ(rowsA, (std::vector<std::u16string>{u"::$DATA", u":a1:$DATA", u":a2:$DATA"}));
    EXPECT_EQ(rowsB, (std::vector<std::u16string>{u"::$DATA", u":b1:$DATA", u":b2:$DATA"}));

    WIN32_FIND_DATAW file{};
    HANDLE findFiles = FindFirstFileW(platform::Wide(dir.u16("*")), &file);
    ASSERT_NE(findFiles, INVALID_HANDLE_VALUE);
    // Both stream searches have used up their rows. The end of one must not be confused with a
    // handle of the wrong kind, which is what FindNextFileW reports for findA.
    EXPECT_FALSE(FindNextStreamW(findA, &a));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    EXPECT_FALSE(FindNextFileW(findA, &file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextStreamW(findB, &b));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    // A made-up handle value, tried twice so that the first refusal is shown not to change the
    // answer to the second.
    for (int again = 0; again < 2; ++again) {
        EXPECT_FALSE(FindNextStreamW(reinterpret_cast<HANDLE>(std::uintptr_t{0x7ff0}), &a));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // A valid handle, but of a file search: it is refused for streams and stays usable, since
    // FindClose still accepts it below.
    EXPECT_FALSE(FindNextStreamW(findFiles, &a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(FindClose(findFiles));
    EXPECT_TRUE(FindClose(findA));
    EXPECT_TRUE(FindClose(findB));
}

TEST(FindStreamTest, ClosedHandleIsRefused)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "abc");
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::Wide(dir.u16("f")), FindStreamInfoStandard, &data, 0);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CloseHandle(find)); // not a file handle
    // Succeeds because the refused CloseHandle left the search open. A second FindClose then
    // fails, as does a step on the closed handle.
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindNextStreamW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
