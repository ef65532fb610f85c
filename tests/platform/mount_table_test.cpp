// The mount table is kept between look-ups: a mount made or removed since
// the last one is seen at the next. The mounts are made in a mount
// namespace of the test's own, in a child process.
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/hidden_streams_testseam.h"
#include "platform/posix/volumes/mount_table.h"

namespace {

constexpr int NoNamespace = 77;

// The "size=" option of the mount of the folder as the table now gives
// it, "none" where the table has no mount of its device.
std::string SizeSeen(const char* folder)
{
    struct stat st {};
    if (::stat(folder, &st) < 0)
        return "stat failed";
    platform::posix::MountTableEntry entry;
    if (!platform::posix::FindMountOf(st.st_dev, entry))
        return "none";
    const auto at = entry.superOptions.find("size=");
    const auto end = entry.superOptions.find(',', at);
    return entry.type + " " + (at == std::string::npos ? "" : entry.superOptions.substr(at, end - at));
}

// In the child: what each look-up saw, one line each, around mounts of a
// tmpfs on `folder` and their removal.
std::string LookUpsAroundMounts(const char* folder)
{
    platform::testseam::ReadMountTableFrom(""); // a table kept before the fork is the parent namespace's
    std::string seen;
    struct stat before {};
    ::stat(folder, &before);
    platform::posix::MountTableEntry entry;
    seen += platform::posix::FindMountOf(before.st_dev, entry) ? "folder's own\n" : "folder's none\n";
    for (const char* size : {"size=1m", "size=2m"}) {
        if (::mount("velmora-test", folder, "tmpfs", 0, size) < 0)
            return seen + "mount: " + std::strerror(errno);
        seen += SizeSeen(folder) + "\n";
        struct stat mounted {};
        ::stat(folder, &mounted);
        if (::umount(folder) < 0)
            return seen + "umount: " + std::strerror(errno);
        platform::posix::MountTableEntry gone;
        seen += platform::posix::FindMountOf(mounted.st_dev, gone) ? "still " + gone.type + "\n" : "gone\n";
    }
    return seen;
}

// Runs the look-ups in a child with a private mount namespace; its lines
// come back through a pipe. The child exits with NoNamespace when it
// cannot have one (no root).
int InPrivateNamespace(const char* folder, std::string& seen)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) < 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (::unshare(CLONE_NEWNS) < 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) < 0)
            ::_exit(NoNamespace);
        const std::string lines = LookUpsAroundMounts(folder);
        const ssize_t put = ::write(ends[1], lines.data(), lines.size());
        ::_exit(put == static_cast<ssize_t>(lines.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    char buffer[512];
    ssize_t got;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0)
        seen.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KeptMountTable, SeesAMountMadeOrRemovedSinceTheLastLookUp)
{
    char folder[] = "/tmp/velmora-mounts-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string seen;
    const int status = InPrivateNamespace(folder, seen);
    ::rmdir(folder);
    if (status == NoNamespace)
        GTEST_SKIP() << "no private mount namespace here (it needs root)";
    ASSERT_EQ(status, 0) << seen;
    EXPECT_EQ(seen, "folder's own\ntmpfs size=1024k\ngone\ntmpfs size=2048k\ngone\n");
}

} // namespace
