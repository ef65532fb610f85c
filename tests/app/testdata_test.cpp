/*
 * Checks the bytes app::WriteTestDataSet leaves on disk: in a fresh directory, over changed data,
 * beside an existing folder and on a volume without named streams. The writer takes no path, so
 * each test makes a scratch directory and enters it before the call. The results are then read
 * back through full paths.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/testdata.h"
#include "platform/runtime/exceptions.h"
#include "tests/support/test_data_bytes.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using testsupport::ReadBytes;

namespace {

using testsupport::BomLe;
using testsupport::InDirectory;

void ExpectTestDataIn(const fs::path& dir)
{
    EXPECT_EQ(ReadBytes(dir / "velmora.txt"), BomLe("ABCDEFG"));
    EXPECT_EQ(ReadBytes(dir / "velmora.txt:ZZZ"), BomLe(std::string(17, 'Z')));
    EXPECT_EQ(ReadBytes(dir / "velmora.txt:binary"), testsupport::BinaryStreamBytes());
    EXPECT_EQ(ReadBytes(dir / u8"velmora.txt:雲海石灯"), testsupport::HaikuStreamBytes());
    EXPECT_TRUE(fs::is_directory(dir / "velmora"));
    EXPECT_EQ(ReadBytes(dir / "velmora:ADS on Folder"), BomLe("ADS on Folder Data"));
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
    // Both replacements are longer than the real contents, 5000 bytes against 36 and 36 against
    // 16, so a rewrite that did not truncate would leave a tail and be noticed.
    testsupport::WriteBytes(dir.path() / "velmora.txt:ZZZ", std::string(5000, 'x'));
    testsupport::WriteBytes(dir.path() / "velmora.txt", "longer than the original main stream");
    app::WriteTestDataSet();
    ExpectTestDataIn(dir.path());
}

TEST(TestDataSet, KeepsAnExistingFolderAndWhatIsInIt)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    // The folder exists before the writer runs, so the writer must accept it as it is and still
    // attach the stream.
    fs::create_directory(dir.path() / "velmora");
    testsupport::WriteBytes(dir.path() / "velmora" / "kept.txt", "kept");
    InDirectory here(dir.path());
    app::WriteTestDataSet();
    EXPECT_EQ(ReadBytes(dir.path() / "velmora" / "kept.txt"), "kept");
    EXPECT_EQ(ReadBytes(dir.path() / "velmora:ADS on Folder"), BomLe("ADS on Folder Data"));
}

TEST(TestDataSet, WithoutNamedStreamsStopsAtTheFirstStreamWithTheSystemReason)
{
    REQUIRE_PLAIN_FS();
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    InDirectory here(dir.path());
    // FAIL leaves the test when nothing is thrown; an exception of an unrelated type is not caught
    // here and gtest reports it as a failure.
    try {
        app::WriteTestDataSet();
        FAIL() << "creating a named stream on a plain file system succeeded";
    } catch (const runtime::EFCreateError& error) {
        const std::string expected = "Cannot create file \"" + (dir.path() / "velmora.txt:ZZZ").string() +
                                     "\". The filename, directory name, or volume label syntax is incorrect";
        EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), BomLe("ABCDEFG"));
    EXPECT_FALSE(fs::exists(dir.path() / "velmora"));
    // velmora.txt is the only entry, so the failed stream left no plain file with a colon in its
    // name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

} // namespace
