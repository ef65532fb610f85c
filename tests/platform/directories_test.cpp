/*
 * Checks the calls that create folders, report attributes, name the current folder and make a path
 * absolute. The first two run on real entries in an NTFS folder; the path tests only work on
 * strings and the process's current folder. Both calls that fill a buffer follow one size rule:
 * they return the length without the NUL when the text fits, and otherwise the size needed with
 * the NUL, leaving the buffer as it was. GetLastError is read right after the failing call, since
 * a later call may replace its value.
 */
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using platformtest::U16;
using testsupport::ScratchDir;
using testsupport::WriteBytes;

namespace {

// An existing folder and a missing parent fail with different codes, and the missing parent isn't
// created on the way.
TEST(CreateDirectoryTest, CreatesOnceAndNeedsItsParent)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    EXPECT_TRUE(CreateDirectoryW(platform::Wide(dir.u16("new")), nullptr));
    EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
    EXPECT_FALSE(CreateDirectoryW(platform::Wide(dir.u16("new")), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(platform::Wide(dir.u16("nodir/new")), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileAttributesTest, FolderFileStreamAndMissing)
{
    REQUIRE_NTFS();
    ScratchDir dir(testsupport::NtfsTestParent());
    WriteBytes(dir.path() / "f", "x");
    WriteBytes(dir.path() / "f:s", "y");
    const DWORD folder = GetFileAttributesW(platform::Wide(dir.u16()));
    // INVALID_FILE_ATTRIBUTES has every bit set, so the folder bit alone would also appear set
    // after a failure. It has to be ruled out first.
    EXPECT_NE(folder, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(folder & FILE_ATTRIBUTE_DIRECTORY, 0u);
    const DWORD file = GetFileAttributesW(platform::Wide(dir.u16("f")));
    EXPECT_NE(file, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(file & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A stream reports the attributes of the file it belongs to. If only the stream is missing the
    // error is "file not found"; if a folder on the way is missing, it is "path not found".
    EXPECT_EQ(GetFileAttributesW(platform::Wide(dir.u16("f:s"))), file);
    EXPECT_EQ(GetFileAttributesW(platform::Wide(dir.u16("f:nostream"))), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(platform::Wide(dir.u16("nodir/f"))), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(CurrentDirectoryTest, BufferSizeProtocol)
{
    const std::u16string cwd = U16(fs::current_path());
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), cwd.size() + 1);
    // One character too short for the text and its NUL. The filler shows afterwards that nothing
    // was written, not even a part of the path.
    std::u16string buffer(cwd.size(), u'#');
    EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), platform::Wide(buffer.data())),
              cwd.size() + 1); // no room for the NUL
    EXPECT_EQ(buffer, std::u16string(cwd.size(), u'#'));
    buffer.resize(cwd.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), platform::Wide(buffer.data())), cwd.size());
    EXPECT_EQ(buffer, cwd + u'\0');
}

struct FullPathCase {
    std::u16string input;
    std::u16string expected; // "<cwd>" stands for the current folder
    // False where the result ends in a slash, the root included, as no name follows it.
    bool hasFilePart;
};

// GoogleTest finds this by its name and shows a case by its input instead of the struct's bytes.
void PrintTo(const FullPathCase& c, std::ostream* out) { *out << platform::ToUtf8(c.input); }

class FullPathTest : public testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathTest, IsAbsoluteAndNormalised)
{
    const auto& c = GetParam();
    std::u16string expected = c.expected;
    // The current folder is known only at run time. The marker has 5 characters, so "<cwd>/rel/x"
    // keeps "/rel/x" behind the real folder.
    if (expected.starts_with(u"<cwd>"))
        expected = U16(fs::current_path()) + expected.substr(5);
    WCHAR buffer[1024];
    // Starts non-null, so the null expected for a path without a file part must have been stored
    // by the call.
    LPWSTR filePart = reinterpret_cast<LPWSTR>(1);
    const DWORD length = GetFullPathNameW(platform::Wide(c.input), 1024, buffer, &filePart);
    EXPECT_EQ(std::u16string(buffer, length), expected);
    if (c.hasFilePart) {
        ASSERT_NE(filePart, nullptr);
        // The file part is everything after the last slash, so for "/a/f:s:$DATA" it is
        // "f:s:$DATA", with the stream's name included.
        EXPECT_EQ(std::u16string(filePart), expected.substr(expected.rfind(u'/') + 1));
    } else {
        EXPECT_EQ(filePart, nullptr);
    }
}

// ".." at the root stays at the root. A trailing slash is kept, but a path ending in ".." loses
// it: "/a/b/.." becomes "/a", whose file part is "a".
INSTANTIATE_TEST_SUITE_P(Cases, FullPathTest,
                         testing::Values(FullPathCase{u"/a/b/c", u"/a/b/c", true},
                                         FullPathCase{u"/a//b///c", u"/a/b/c", true},
                                         FullPathCase{u"/a/./b/../c", u"/a/c", true},
                                         FullPathCase{u"/../../a", u"/a", true},
                                         FullPathCase{u"/a/b/", u"/a/b/", false},
                                         FullPathCase{u"/a/b/..", u"/a", true},
                                         FullPathCase{u"/", u"/", false},
                                         FullPathCase{u"/a/f:s:$DATA", u"/a/f:s:$DATA", true},
                                         FullPathCase{u"rel/x", u"<cwd>/rel/x", true},
                                         FullPathCase{u"./x/../y", u"<cwd>/y", true}));

// The input has 16 characters, so buffers of 5 and 0 both return 17, while one of 17 returns 16.
// The file part pointer may be null.
TEST(FullPathTest, BufferSizeProtocol)
{
    const std::u16string input = u"/some/where/file";
    WCHAR small[5] = {u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetFullPathNameW(platform::Wide(input), 5, small, nullptr), input.size() + 1);
    EXPECT_EQ(small[0], u'#');
    EXPECT_EQ(GetFullPathNameW(platform::Wide(input), 0, nullptr, nullptr), input.size() + 1);
    std::u16string exact(input.size() + 1, u'#');
    EXPECT_EQ(GetFullPathNameW(platform::Wide(input), static_cast<DWORD>(exact.size()), platform::Wide(exact.data()),
                               nullptr),
              input.size());
    EXPECT_EQ(exact, input + u'\0');
}

} // namespace
