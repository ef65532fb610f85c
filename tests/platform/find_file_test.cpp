/*
 * Searches scratch folders by exact path and by wildcard and compares the names, sizes, attributes
 * and end codes that come back. FindFiles runs a whole search and hands out its entries with the
 * last error that ended it; Names reduces them to a sorted list, so tests do not depend on the
 * order in which the host lists a folder. An empty result is told from a finished one by the error
 * alone.
 */
#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// The error is set on both ways out: the reason no search began, or the code that ended the loop,
// ERROR_NO_MORE_FILES after a full listing.
std::vector<WIN32_FIND_DATAW> FindFiles(const std::u16string& pattern, DWORD& error)
{
    std::vector<WIN32_FIND_DATAW> found;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(platform::Wide(pattern), &data);
    if (find == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return found;
    }
    // The first call has already filled data, so the entry is stored before the next one is asked
    // for.
    do
        found.push_back(data);
    while (FindNextFileW(find, &data));
    // Read before FindClose, which may set a last error of its own.
    error = GetLastError();
    FindClose(find);
    return found;
}

std::vector<std::u16string> Names(const std::vector<WIN32_FIND_DATAW>& found)
{
    std::vector<std::u16string> names;
    for (const auto& data : found)
        names.push_back(platform::FromWideBounded(data.cFileName, MAX_PATH));
    // Sorted by UTF-16 unit, so capitals come before small letters: "B.TXT" before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FindFileTest, ExactPathDescribesTheItem)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    // 70000 does not fit in 16 bits; a size cut to them would come back as 4464.
    WriteBytes(dir.path() / "file.txt", std::string(70000, 'x'));
    fs::create_directory(dir.path() / "sub");
    DWORD error = 0;
    const auto file = FindFiles(dir.u16("file.txt"), error);
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(error, ERROR_NO_MORE_FILES);
    EXPECT_EQ(Names(file), std::vector<std::u16string>{u"file.txt"});
    EXPECT_EQ(file[0].nFileSizeLow, 70000u);
    EXPECT_EQ(file[0].nFileSizeHigh, 0u);
    EXPECT_EQ(file[0].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // An exact path to a folder gives the folder itself, one entry, and not what it holds.
    const auto sub = FindFiles(dir.u16("sub"), error);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_NE(sub[0].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(FindFileTest, WildcardsMatchTheLastComponent)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "a.txt", "1");
    WriteBytes(dir.path() / "B.TXT", "2");
    WriteBytes(dir.path() / "c.dat", "3");
    WriteBytes(dir.path() / "noext", "4");
    DWORD error = 0;
    // Letter case is ignored in the match but kept in the result, so "*.txt" also finds B.TXT.
    EXPECT_EQ(Names(FindFiles(dir.u16("*.txt"), error)), (std::vector<std::u16string>{u"B.TXT", u"a.txt"}));
    EXPECT_EQ(Names(FindFiles(dir.u16("?.dat"), error)), (std::vector<std::u16string>{u"c.dat"}));
    // "*.*" matches names without a dot too, such as noext, and brings in the two dot entries.
    EXPECT_EQ(Names(FindFiles(dir.u16("*.*"), error)),
              (std::vector<std::u16string>{u".", u"..", u"B.TXT", u"a.txt", u"c.dat", u"noext"}));
}

// A host name that is not UTF-8 comes back escaped and opens again as it is.
TEST(FindFileTest, NamesThatAreNotUtf8RoundTrip)
{
    ScratchDir dir(testsupport::PlainTestParent());
    // The bytes FF and FE occur in no valid UTF-8 text.
    WriteBytes(dir.path() / "\xFF\xFEname.bin", "raw");
    DWORD error = 0;
    const auto found = FindFiles(dir.u16("*.bin"), error);
    ASSERT_EQ(found.size(), 1u);
    const std::u16string name = platform::FromWideBounded(found[0].cFileName, MAX_PATH);
    // Each bad byte becomes 0xDC00 plus its value, FF to DCFF. These lone surrogates cannot come
    // from valid UTF-8, so they can be turned back without doubt.
    EXPECT_EQ(name, u"\xDCFF\xDCFEname.bin");
    HANDLE file = CreateFileW(platform::Wide(dir.u16() + u"/" + name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    char buffer[8];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "raw");
    CloseHandle(file);
}

// The error is the one FindFiles reports when no search begins.
struct MissingCase {
    std::string name;
    DWORD error;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class FindFileMissingTest : public testing::TestWithParam<MissingCase> {};

TEST_P(FindFileMissingTest, FailsWithTheDocumentedError)
{
    ScratchDir dir(testsupport::PlainTestParent());
    WriteBytes(dir.path() / "f", "x");
    DWORD error = 0;
    EXPECT_TRUE(FindFiles(dir.u16(GetParam().name), error).empty());
    EXPECT_EQ(error, GetParam().error);
}

// A wildcard that matches nothing in an existing folder fails at the first call with
// ERROR_FILE_NOT_FOUND, not ERROR_NO_MORE_FILES. With the folder missing, a plain name and a
// wildcard give the same code.
INSTANTIATE_TEST_SUITE_P(Cases, FindFileMissingTest,
                         testing::Values(MissingCase{"nofile", ERROR_FILE_NOT_FOUND},
                                         MissingCase{"*.none", ERROR_FILE_NOT_FOUND},
                                         MissingCase{"nodir/f", ERROR_PATH_NOT_FOUND},
                                         MissingCase{"nodir/*", ERROR_PATH_NOT_FOUND},
                                         MissingCase{"f:s", ERROR_INVALID_NAME}));

} // namespace
