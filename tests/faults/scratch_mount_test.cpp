// The tests' own mounts: found in the mount table under any folder name,
// and taken down when the test that made them is killed, as ctest kills a
// test that overran its time.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/faults/scratch_mount.h"
#include "tests/support/mount_points.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

struct Encoded {
    const char* field;
    const char* path;
};

TEST(MountInfoPath, DecodesTheKernelsOctalEscapes)
{
    const Encoded cases[] = {
        {"/plain/path", "/plain/path"},
        {"/my\\040projects/v", "/my projects/v"},
        {"/a\\011tab\\012line", "/a\ttab\nline"},
        {"/back\\134slash", "/back\\slash"},
        {"/it's/$x/\xC3\xB1", "/it's/$x/\xC3\xB1"}, // written as they are
        {"/cut\\04", "/cut\\04"},                   // too short to be an escape
        {"/not\\089", "/not\\089"},                 // 8 is no octal digit
        {"/end\\", "/end\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::DecodeMountInfoPath(c.field), c.path) << c.field;
}

TEST(MountInfoPath, EncodesWhatTheKernelEscapesAndDecodesBack)
{
    const std::string path = "/my projects/a\ttab\nline/back\\slash/it's $x \xC3\xB1";
    const std::string field = testsupport::EncodeMountInfoPath(path);
    EXPECT_EQ(field, "/my\\040projects/a\\011tab\\012line/back\\134slash/it's\\040$x\\040\xC3\xB1");
    EXPECT_EQ(testsupport::DecodeMountInfoPath(field), path);
}

// A folder of the test's own whose name holds what folder names may.
class OddParent : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{testsupport::PlainTestParent()};
    fs::path parent = scratch.path("it's $x \xC3\xB1 dir");
    void SetUp() override { fs::create_directory(parent); }
};

TEST_F(OddParent, AMountIsFoundThereAndTakenDown)
{
    fs::path root;
    {
        faults::ScratchMount mount(faults::ScratchMount::Kind::Tmpfs, parent, 1024);
        REQUIRE_MOUNT(mount);
        root = mount.root();
        EXPECT_TRUE(testsupport::IsMountPoint(root));
    }
    EXPECT_FALSE(testsupport::IsMountPoint(root));
}

// Polls for up to ten seconds: the cleaner runs once the killed process
// is gone.
bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST_F(OddParent, AKilledTestLeavesNoMountBehind)
{
    {
        const faults::ScratchMount probe(faults::ScratchMount::Kind::Tmpfs, parent, 1024);
        REQUIRE_MOUNT(probe);
    }
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Mounts, says where, and waits to be killed.
        ::close(ready[0]);
        faults::ScratchMount mount(faults::ScratchMount::Kind::Tmpfs, parent, 1024);
        const std::string root = mount.failure().empty() ? mount.root().string() : "";
        (void)!::write(ready[1], root.data(), root.size());
        ::close(ready[1]);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(ready[0]);
    const fs::path root = said;
    const bool mounted = !said.empty() && testsupport::IsMountPoint(root);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(mounted) << "the killed process had no mount: '" << said << "'";
    EXPECT_TRUE(Eventually([&] { return !testsupport::IsMountPoint(root); })) << root << " is still mounted";
    EXPECT_TRUE(Eventually([&] { return !fs::exists(root.parent_path()); })) << root.parent_path() << " is left";
}

} // namespace
