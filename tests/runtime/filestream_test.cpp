/*
 * Runs the runtime's file layer against real files: how TFileStream opens, truncates, reads,
 * writes and shares, what its errors say, and how ExpandFileName and ForceDirectories treat paths.
 * The tests that touch the disk ask for NTFS first and then work in a scratch folder of their own.
 * Where a test looks at a file after a stream has used it, an inner scope closes that stream
 * first, since an exclusive open cannot coexist with another handle that reads or writes.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime/directories.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/filestream.h"
#include "platform/runtime/syserror.h"
#include "tests/support/held_open.h"
#include "tests/support/test_volume.h"
#include "tests/support/wine.h"

namespace fs = std::filesystem;
using runtime::TFileMode;
using runtime::TFileStream;

namespace {

std::u16string U16(const fs::path& path) { return path.u16string(); }

struct OpenFailure {
    const char* name;
    const char* relative; // inside the test's folder
    TFileMode mode;
    DWORD code;           // whose system text follows the quoted full path
    const char* wine = nullptr; // why Wine does otherwise, if it does
};

class FileStreamFailure : public ::testing::TestWithParam<OpenFailure> {};

// The expected message is built from the same path and mode that go to the constructor.
// MissingFile, for example, must give Cannot open file, the quoted full path, a full stop and a
// space, then the system's text for ERROR_FILE_NOT_FOUND.
TEST_P(FileStreamFailure, NamesTheFullPathAndTheSystemReason)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    const OpenFailure& c = GetParam();
    if (c.wine)
        SKIP_UNDER_WINE(c.wine);
    // On Windows this turns the slashes of "no/such/folder.bin" into backslashes. The message
    // quotes the path, so the string compared and the string opened must have the same separators.
    const fs::path path = (dir.path() / c.relative).make_preferred();
    const std::u16string expected = std::u16string(c.mode == TFileMode::Create ? u"Cannot create" : u"Cannot open") +
                                    u" file \"" + U16(path) + u"\". " + runtime::SysErrorMessage(c.code);
    try {
        TFileStream stream(U16(path), c.mode);
        // FAIL returns from the test at once, so the check for a leftover file below runs only
        // after an exception.
        FAIL() << "opened " << path;
    } catch (const runtime::EFOpenError& error) {
        // The exception type has to agree with the mode: a failed open raises EFOpenError and a
        // failed create raises EFCreateError.
        EXPECT_EQ(c.mode, TFileMode::OpenReadExclusive);
        EXPECT_EQ(error.Message(), expected);
    } catch (const runtime::EFCreateError& error) {
        EXPECT_EQ(c.mode, TFileMode::Create);
        EXPECT_EQ(error.Message(), expected);
    }
    // A refused create must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileStreamFailure,
    ::testing::Values(
        OpenFailure{"MissingFile", "missing.bin", TFileMode::OpenReadExclusive, ERROR_FILE_NOT_FOUND},
        OpenFailure{"MissingStream", "missing.bin:s", TFileMode::OpenReadExclusive, ERROR_FILE_NOT_FOUND},
        OpenFailure{"CreateInMissingFolder", "no/such/folder.bin", TFileMode::Create, ERROR_PATH_NOT_FOUND},
        OpenFailure{"OtherStreamType", "f.bin:s:$FOO", TFileMode::Create, ERROR_INVALID_NAME,
                    "it hands the name to the file system, which makes a file whose name holds the colons"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FileStream, CreateTruncatesAndReadReturnsWhatIsThere)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string path = dir.u16("f.bin:s");
    // The old content is much longer than the new: if Create kept it, the first Read would fill
    // all 16 bytes of the buffer instead of returning 3.
    testsupport::WriteBytes(dir.path() / "f.bin:s", std::string(10000, 'x'));
    {
        TFileStream out(path, TFileMode::Create);
        out.WriteBuffer("abc", 3);
    }
    TFileStream in(path, TFileMode::OpenReadExclusive);
    char buffer[16] = {};
    // Asking for more than is left is no error: Read returns the count it got, and 0 once the end
    // is reached.
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
}

TEST(FileStream, OpensWithoutSharing)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.bin", "data");
    TFileStream held(dir.u16("f.bin"), TFileMode::OpenReadExclusive);
    // This second open offers to share both reading and writing, so the refusal can only come from
    // the stream that is still held.
    testsupport::HeldOpen other(dir.u16("f.bin"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(other.error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(FileStream, ANamedStreamLeavesTheMainStreamAlone)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.bin", "main");
    {
        TFileStream out(dir.u16("f.bin:s"), TFileMode::Create);
        out.WriteBuffer("stream", 6);
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f.bin:s"), "stream");
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f.bin"), "main");
}

TEST(FileStream, WriteToAStreamOpenedForReadingRaises)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.bin", "read only");
    {
        // The stream must be gone before ReadBytes opens the same file, because it shares nothing
        // while it lives.
        TFileStream in(dir.u16("f.bin"), TFileMode::OpenReadExclusive);
        EXPECT_THROW(in.WriteBuffer("x", 1), runtime::EWriteError);
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f.bin"), "read only");
}

TEST(ExpandFileName, MakesAPathAbsoluteAndNormalised)
{
    const std::u16string delim(1, platform::PathDelim);
    const std::u16string expanded = runtime::ExpandFileName(u"folder" + delim + u".." + delim + u"some-file");
    const std::u16string tail = delim + u"some-file";
    // A longer result shows that a folder was put in front, and it also keeps the subtraction in
    // the next check from wrapping below zero.
    ASSERT_GT(expanded.size(), tail.size());
    EXPECT_EQ(expanded.substr(expanded.size() - tail.size()), tail);
    EXPECT_EQ(expanded.find(u".."), std::u16string::npos);
    // A path that is already absolute and normalised must come back unchanged.
    EXPECT_EQ(runtime::ExpandFileName(expanded), expanded);
}

TEST(ForceDirectories, CreatesMissingParentsAndKeepsExistingOnes)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    EXPECT_TRUE(runtime::ForceDirectories(dir.u16("a/b/c")));
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
    // A folder that already exists counts as success, while a plain file in the place of a parent,
    // or an empty path, gives false.
    EXPECT_TRUE(runtime::ForceDirectories(dir.u16("a/b")));
    testsupport::WriteBytes(dir.path() / "file", "x");
    EXPECT_FALSE(runtime::ForceDirectories(dir.u16("file/sub")));
    EXPECT_FALSE(runtime::ForceDirectories(u""));
}

} // namespace
