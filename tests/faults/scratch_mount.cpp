/*
 * Mounts throwaway volumes for the tests by running external programs, and takes them down again.
 * Each constructor first prepares a folder through MakeMountPoint, which also starts the cleaner,
 * and then mounts directly (tmpfs) or starts a serving process through StartDaemon (NTFS and the
 * failing file system). When a mount tool or serving process fails, the reason goes into failure_,
 * so callers look there before using root_. The destructor unmounts first, deletes the folder next
 * and lets the cleaner go last.
 */
#include "tests/faults/scratch_mount.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/mount_points.h"

extern char** environ;

namespace fs = std::filesystem;

namespace faults {

namespace {

// The pointers borrow from `args`, which must outlive the result. The closing null is the end mark
// that posix_spawnp looks for.
std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts a program with its output going to `log` and its input from
// `input` (-1: /dev/null); returns its id or -1.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log, int input = -1)
{
    // The child carries these actions out in the order they are added. Descriptor 2 copies 1 after
    // the log is open, so both streams land in one file, and closing from 3 up comes last because
    // `input` is itself usually such a descriptor.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (input < 0)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    // Nothing else of the test's: a cleaner holding a pipe would keep its
    // reader waiting.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    auto argv = Argv(args);
    // The result is an error number, not -1 with errno, and `pid` is not dependable after a
    // failure, hence the reset.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    // A signal may interrupt the wait while the child still runs, so only other errors give up. An
    // exit with 3 returns 3; an end by a signal returns -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path UniqueBase(const fs::path& parent)
{
    // The process id keeps test processes running side by side apart, the counter the mounts
    // within one: mount-4242-0, then mount-4242-1.
    static std::atomic<int> counter{0};
    return parent / ("mount-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

} // namespace

int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    const fs::path log = fs::temp_directory_path() / ("velmora-run-" + std::to_string(::getpid()) + ".log");
    const pid_t pid = Spawn(argv, log);
    const int status = pid < 0 ? -1 : Wait(pid);
    // Read only after the program has ended, so the text is complete. Going through a file also
    // means that long output cannot block the program on a full pipe.
    if (output)
        *output = ReadFile(log);
    fs::remove(log);
    return status;
}

bool ScratchMount::MakeMountPoint()
{
    if (::geteuid() != 0) {
        failure_ = "mounting needs root";
        return false;
    }
    fs::create_directories(base_);
    // The kernel's mount table lists resolved paths, so a base reached through a symbolic link
    // would not be found there. The folder must exist before it can be resolved.
    base_ = fs::canonical(base_);
    root_ = base_ / "root";
    fs::create_directory(root_);
    // Started before anything is mounted, so that a kill in the middle of mounting is covered too.
    StartCleaner();
    return true;
}

// A test that overran its time is ended by SIGKILL, with the processes it
// started; no destructor runs. The cleaner, a process outside the test's
// tree (setsid -f), waits for the end of a pipe only this process holds,
// then unmounts the volume and removes its folder, however the test ended.
void ScratchMount::StartCleaner()
{
    int ends[2];
    // Close-on-exec keeps the writing end out of the programs started later; a serving process
    // that inherited it would hold the pipe open after the test's death.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    // The word after the script becomes $0, so the mount point is $1 and the base folder $2.
    // Passed as arguments, spaces and quotes in them are not parsed as shell code.
    const pid_t starter =
        Spawn({"setsid", "-f", "sh", "-c", "cat >/dev/null; umount -l \"$1\" 2>/dev/null; rm -rf -- \"$2\"",
               "sh", root_.string(), base_.string()},
              "/dev/null", ends[0]);
    ::close(ends[0]);
    if (starter < 0) {
        ::close(ends[1]);
        return;
    }
    // With -f, setsid forks and returns at once, so this reaps only the short-lived starter, not
    // the cleaner.
    Wait(starter);
    cleaner_ = ends[1];
}

ScratchMount::ScratchMount(Kind kind, const fs::path& parent, unsigned sizeKiB) : base_(UniqueBase(parent))
{
    if (!MakeMountPoint())
        return;
    switch (kind) {
    case Kind::Ntfs: MountNtfs(sizeKiB); break;
    case Kind::Tmpfs: MountTmpfs(sizeKiB, false); break;
    case Kind::ReadOnlyTmpfs: MountTmpfs(sizeKiB, true); break;
    }
}

ScratchMount::ScratchMount(const NtfsMountOptions& how, const fs::path& parent, unsigned sizeKiB)
    : base_(UniqueBase(parent)), ntfs_(how)
{
    if (MakeMountPoint())
        MountNtfs(sizeKiB);
}

ScratchMount::ScratchMount(const NtfsMountOptions& how, const fs::path& parent, const fs::path& image)
    : base_(UniqueBase(parent)), ntfs_(how)
{
    if (!MakeMountPoint())
        return;
    std::error_code error;
    if (!fs::copy_file(image, this->image(), error)) {
        failure_ = "cannot copy " + image.string() + ": " + error.message();
        return;
    }
    StartNtfs();
}

ScratchMount::~ScratchMount()
{
    // The volume has to be gone before the folder is deleted, or the deletion would run into the
    // mounted files.
    Stop();
    std::error_code ignored;
    fs::remove_all(base_, ignored);
    if (cleaner_ >= 0)
        ::close(cleaner_);
}

void ScratchMount::MountNtfs(unsigned sizeKiB)
{
    const fs::path image = base_ / "volume.img";
    {
        std::ofstream create(image);
    }
    // The widening comes before the multiplication: 4194304 KiB times 1024 is 2^32, which would
    // wrap to 0 in 32 bits. The default 16384 gives 16777216 bytes.
    fs::resize_file(image, std::uintmax_t{sizeKiB} * 1024);
    std::string output;
    if (RunProgram({"mkntfs", "-F", "-f", "-q", image.string()}, &output) != 0) {
        failure_ = "mkntfs failed: " + output;
        return;
    }
    StartNtfs();
}

void ScratchMount::StartNtfs()
{
    // Kept in the foreground, so that the test knows which process serves it.
    const std::string options = ntfs_.options.empty() ? "no_detach" : ntfs_.options + ",no_detach";
    StartDaemon({ntfs_.program, "-o", options, (base_ / "volume.img").string(), root_.string()}, ntfs_.program);
}

ScratchMount::ScratchMount(const FailingFsOptions& how, const fs::path& parent)
    : base_(UniqueBase(parent)), failing_(true)
{
    if (!MakeMountPoint())
        return;
    std::vector<std::string> argv{VELMORA_FAILING_FS};
    argv.insert(argv.end(), how.args.begin(), how.args.end());
    argv.push_back(root_.string());
    StartDaemon(argv, "the failing file system");
}

// Starts the process that serves the volume (in the foreground, logging to
// the base folder) and waits until the volume is mounted.
void ScratchMount::StartDaemon(const std::vector<std::string>& argv, const std::string& name)
{
    daemon_ = Spawn(argv, base_ / "daemon.log");
    if (daemon_ < 0) {
        failure_ = name + " cannot be started";
        return;
    }
    // Polls every 10 ms, for about five seconds at most. A process that ends early is reaped here,
    // and daemon_ goes back to -1 so that no later wait or signal uses its old id.
    for (int i = 0; i < 500 && !testsupport::IsMountPoint(root_); ++i) {
        int status = 0;
        if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            failure_ = name + " ended: " + ReadFile(base_ / "daemon.log");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mounted_ = testsupport::IsMountPoint(root_);
    if (!mounted_)
        failure_ = name + " did not mount " + root_.string();
}

bool ScratchMount::CallBlocked() const { return ReadFile(base_ / "daemon.log").find("blocked ") != std::string::npos; }

void ScratchMount::ReleaseBlockedCall()
{
    // The guard matters: kill with -1 would signal every process this one may signal.
    if (daemon_ > 0)
        ::kill(daemon_, SIGUSR1);
}

// A call it still holds is let go first; a process that does not end
// after its unmount is killed, so that nothing of it outlives the test.
void ScratchMount::StopFailingFs()
{
    ReleaseBlockedCall();
    Unmount();
    if (daemon_ <= 0)
        return;
    int status = 0;
    // waitpid gives 0 while the process still runs, so the loop stops at its exit or after about
    // five seconds.
    for (int i = 0; i < 500 && ::waitpid(daemon_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::kill(daemon_, 0) == 0) {
        ::kill(daemon_, SIGKILL);
        Wait(daemon_);
    }
    daemon_ = -1;
}

void ScratchMount::MountTmpfs(unsigned sizeKiB, bool readOnly)
{
    std::string output;
    const std::string size = "size=" + std::to_string(sizeKiB) + "k";
    if (RunProgram({"mount", "-t", "tmpfs", "-o", size, "tmpfs", root_.string()}, &output) != 0) {
        failure_ = "mount tmpfs failed: " + output;
        return;
    }
    // Set before the remount, so that a volume whose remount fails is still unmounted.
    mounted_ = true;
    if (!readOnly)
        return;
    // The temporary stream closes at the end of this statement. A file still open for writing
    // would make the read-only remount fail as busy.
    std::ofstream(root_ / "existing") << "kept as it was";
    if (RunProgram({"mount", "-o", "remount,ro", root_.string()}, &output) != 0)
        failure_ = "remount read-only failed: " + output;
}

void ScratchMount::Stop()
{
    if (failing_) {
        StopFailingFs();
        return;
    }
    // The driver ends once its volume is unmounted; waiting first would block. Resetting daemon_
    // lets the destructor call Stop again without harm.
    Unmount();
    if (daemon_ > 0) {
        Wait(daemon_);
        daemon_ = -1;
    }
}

void ScratchMount::Remount()
{
    // The image and the mount point stay in place, so the same volume comes back; a failed restart
    // shows in failure_.
    Stop();
    StartNtfs();
}

void ScratchMount::UnmountLazily()
{
    // Files still open keep the detached volume alive, and with it a running driver, so close them
    // before Stop waits for that process.
    if (mounted_ && RunProgram({"umount", "-l", root_.string()}) == 0)
        mounted_ = false;
}

void ScratchMount::KillDaemon()
{
    // daemon_ keeps its value, because the ended process still has to be reaped by Stop.
    if (daemon_ > 0)
        ::kill(daemon_, SIGKILL);
}

void ScratchMount::Unmount()
{
    if (!mounted_ && !testsupport::IsMountPoint(root_))
        return;
    // A plain unmount is refused while files on the volume are open; the lazy one detaches it
    // anyway.
    if (RunProgram({"umount", root_.string()}) != 0)
        RunProgram({"umount", "-l", root_.string()});
    mounted_ = false;
}

} // namespace faults
