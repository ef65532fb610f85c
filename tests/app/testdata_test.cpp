#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/testdata.h"
#include "platform/forms/exceptions.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using testsupport::ReadBytes;

namespace {

// Runs the test inside `dir` as the process's current directory.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

std::string Le(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

std::string ExpectedBinary()
{
    std::string bytes(1000000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i / 1000 + 1) % 256);
    return bytes;
}

// U+FEFF then 古池や蛙飛込む水の音, little-endian, as the bytes stand.
const std::string HaikuBytes = std::string("\xFF\xFE"
                                           "\xE4\x53\x60\x6C\x84\x30\xD9\x86\xDB\x98\xBC\x8F"
                                           "\x80\x30\x34\x6C\x6E\x30\xF3\x97",
                                           22);

void ExpectTestDataIn(const fs::path& dir)
{
    EXPECT_EQ(ReadBytes(dir / "velmora.txt"), Le("ABCDEFG"));
    EXPECT_EQ(ReadBytes(dir / "velmora.txt:ZZZ"), Le(std::string(17, 'Z')));
    EXPECT_EQ(ReadBytes(dir / "velmora.txt:binary"), ExpectedBinary());
    EXPECT_EQ(ReadBytes(dir / "velmora.txt:雲海石灯"), HaikuBytes);
    EXPECT_TRUE(fs::is_directory(dir / "velmora"));
    EXPECT_EQ(ReadBytes(dir / "velmora:ADS on Folder"), Le("ADS on Folder Data"));
}

TEST(TestDataSet, WritesEveryStreamByteForByte)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    InDirectory here(dir.path());
    app::WriteTestDataSet();
    ExpectTestDataIn(dir.path());
}

TEST(TestDataSet, SecondRunRewritesTheSameBytesOverChangedOnes)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    InDirectory here(dir.path());
    app::WriteTestDataSet();
    testsupport::WriteBytes(dir.path() / "velmora.txt:ZZZ", std::string(5000, 'x'));
    testsupport::WriteBytes(dir.path() / "velmora.txt", "longer than the original main stream");
    app::WriteTestDataSet();
    ExpectTestDataIn(dir.path());
}

TEST(TestDataSet, KeepsAnExistingFolderAndWhatIsInIt)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    fs::create_directory(dir.path() / "velmora");
    testsupport::WriteBytes(dir.path() / "velmora" / "kept.txt", "kept");
    InDirectory here(dir.path());
    app::WriteTestDataSet();
    EXPECT_EQ(ReadBytes(dir.path() / "velmora" / "kept.txt"), "kept");
    EXPECT_EQ(ReadBytes(dir.path() / "velmora:ADS on Folder"), Le("ADS on Folder Data"));
}

TEST(TestDataSet, WithoutNamedStreamsStopsAtTheFirstStreamWithTheSystemReason)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    InDirectory here(dir.path());
    try {
        app::WriteTestDataSet();
        FAIL() << "creating a named stream on a plain file system succeeded";
    } catch (const forms::EFCreateError& error) {
        const std::string expected = "Cannot create file \"" + (dir.path() / "velmora.txt:ZZZ").string() +
                                     "\". The filename, directory name, or volume label syntax is incorrect";
        EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), Le("ABCDEFG"));
    EXPECT_FALSE(fs::exists(dir.path() / "velmora"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

} // namespace
