/*
 * Checks the file stream and the folder maker on an NTFS volume, with a scratch folder for each
 * test. A table of paths that cannot be opened or created goes through one parameterised test,
 * which builds the expected text from the full path and the system's reason. The other tests cover
 * truncation, reading to the end, a refused second open and the result of making folders.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/forms/directories.h"
#include "platform/forms/exceptions.h"
#include "platform/forms/filestream.h"
#include "tests/support/held_open.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using forms::TFileMode;
using forms::TFileStream;

namespace {

std::u16string U16(const fs::path& path) { return platform::FromUtf8(path.string()); }

struct OpenFailure {
    const char* name;
    const char* relative; // inside the test's folder
    TFileMode mode;
    const char* message;  // after the quoted full path
};

class FileStreamFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(FileStreamFailure, NamesTheFullPathAndTheSystemReason)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    const OpenFailure& c = GetParam();
    const fs::path path = dir.path() / c.relative;
    // Opening "missing.bin" gives Cannot open file, the full path in quotes, a full stop and the
    // system's reason with no stop after it.
    const std::string expected = std::string(c.mode == TFileMode::Create ? "Cannot create" : "Cannot open") +
                                 " file \"" + path.string() + "\". " + c.message;
    // Each handler also checks the mode, so an open error thrown for a create, or the reverse,
    // fails the test.
    try {
        TFileStream stream(U16(path), c.mode);
        FAIL() << "opened " << path;
    } catch (const forms::EFOpenError& error) {
        EXPECT_EQ(c.mode, TFileMode::OpenReadExclusive);
        EXPECT_EQ(std::string(error.what()), expected);
    } catch (const forms::EFCreateError& error) {
        EXPECT_EQ(c.mode, TFileMode::Create);
        EXPECT_EQ(std::string(error.what()), expected);
    }
    // A failed create must not leave a file behind either.
    EXPECT_FALSE(fs::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileStreamFailure,
    ::testing::Values(
        OpenFailure{"MissingFile", "missing.bin", TFileMode::OpenReadExclusive,
                    "The system cannot find the file specified"},
        OpenFailure{"MissingStream", "missing.bin:s", TFileMode::OpenReadExclusive,
                    "The system cannot find the file specified"},
        OpenFailure{"CreateInMissingFolder", "no/such/folder.bin", TFileMode::Create,
                    "The system cannot find the path specified"},
        OpenFailure{"OtherStreamType", "f.bin:s:$FOO", TFileMode::Create,
                    "The filename, directory name, or volume label syntax is incorrect"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FileStream, CreateTruncatesAndReadReturnsWhatIsThere)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    const std::u16string path = dir.u16("f.bin:s");
    // With 10000 bytes there beforehand, a create that kept them would make the first read return
    // 16 bytes instead of 3.
    testsupport::WriteBytes(dir.path() / "f.bin:s", std::string(10000, 'x'));
    {
        // The block ends the writer's life before the same stream is opened exclusively.
        TFileStream out(path, TFileMode::Create);
        out.WriteBuffer("abc", 3);
    }
    TFileStream in(path, TFileMode::OpenReadExclusive);
    char buffer[16] = {};
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // At the end of the stream Read returns 0 and does not throw.
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
}

TEST(FileStream, OpensWithoutSharing)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path() / "f.bin", "data");
    TFileStream held(dir.u16("f.bin"), TFileMode::OpenReadExclusive);
    // This open itself shares reading and writing, so the violation comes from the first one
    // sharing nothing.
    testsupport::HeldOpen other(dir.u16("f.bin"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(other.error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(ForceDirectories, CreatesMissingParentsAndKeepsExistingOnes)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    EXPECT_TRUE(forms::ForceDirectories(dir.u16("a/b/c")));
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
    EXPECT_TRUE(forms::ForceDirectories(dir.u16("a/b")));
    // A plain file where a parent folder is needed cannot be passed through.
    testsupport::WriteBytes(dir.path() / "file", "x");
    EXPECT_FALSE(forms::ForceDirectories(dir.u16("file/sub")));
    EXPECT_FALSE(forms::ForceDirectories(u""));
}

} // namespace
