// Sizes on a share mounted by the kernel's SMB client are the server's.
// Right after a file and then its stream were read through a mount with
// the server's inode numbers (nomapposix alone), the client gives the file
// the stream's cached size for about a second (its attribute cache); the
// rows still show the size the server lists, the main stream's included,
// at every try. The reads are made here, at once: a program started for
// them takes longer than the cache keeps the size in the test machine.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/faults/fault_support.h"
#include "tests/kernel/kernel_mounts.h"
#include "tests/samba/samba_server.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

using faults::Listed;

const std::string MainBytes = "main!";                          // 5 bytes
const std::string ZoneBytes = "[ZoneTransfer]\r\nZoneId=3\r\n"; // 26 bytes
constexpr int Tries = 9;

using MountAndStrategy = std::tuple<const char*, bool>;

class ServerSizes : public ::testing::TestWithParam<MountAndStrategy> {
protected:
    void SetUp() override
    {
        REQUIRE_SAMBA();
        REQUIRE_KERNEL_MOUNT(std::get<0>(GetParam()));
    }
    testsupport::StreamFunctionsBound bound_;
};

// Everything `path` holds, read through the mount; empty where it cannot
// be opened (a mount that maps ':' has no file of a stream's name).
std::string ReadThrough(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes f.txt and its stream through the server, reads the file and then
// the stream through the mount, and lists the file at once.
std::vector<Listed> ListedRightAfterAReader(const fs::path& folder, const testsupport::ScratchDir& local, int attempt,
                                            bool backupWalk)
{
    const std::string name = "f" + std::to_string(attempt) + ".txt";
    const fs::path main = local.path() / "main", zone = local.path() / "zone";
    testsupport::WriteBytes(main, MainBytes);
    testsupport::WriteBytes(zone, ZoneBytes);
    const std::string remote = folder.filename().string() + "\\" + name;
    const auto put = sambatest::Smbclient(sambatest::TypedShare, "put \"" + main.string() + "\" \"" + remote
                                              + "\"; put \"" + zone.string() + "\" \"" + remote
                                              + ":Zone.Identifier\"");
    EXPECT_EQ(put.status, 0) << put.output;
    EXPECT_EQ(ReadThrough(folder / name), MainBytes);
    ReadThrough((folder / name).string() + ":Zone.Identifier");
    return faults::ListAll(testsupport::U16(folder / name), backupWalk).streams;
}

TEST_P(ServerSizes, TheMainStreamHasTheServersSizeAtEveryTry)
{
    testsupport::ScratchDir folder(kerneltest::MountRoot(std::get<0>(GetParam())));
    testsupport::ScratchDir local(testsupport::PlainTestParent());
    const std::vector<Listed> served{{u"::$DATA", 5}, {u":Zone.Identifier:$DATA", 26}};
    for (int attempt = 0; attempt < Tries; ++attempt)
        EXPECT_EQ(ListedRightAfterAReader(folder.path(), local, attempt, std::get<1>(GetParam())), served)
            << "try " << attempt;
}

INSTANTIATE_TEST_SUITE_P(Mounts, ServerSizes,
                         ::testing::Combine(::testing::Values(kerneltest::SmbDefault, kerneltest::SmbNoMapPosix,
                                                              kerneltest::SmbServerIno),
                                            ::testing::Bool()),
                         [](const auto& test) {
                             return kerneltest::ShortName(std::get<0>(test.param))
                                 + (std::get<1>(test.param) ? "_backup_walk" : "_find_stream");
                         });

} // namespace
