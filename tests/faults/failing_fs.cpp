// A small file system that fails on purpose, for the tests of a save to a
// volume that refuses, blocks or goes away. Files live in memory, in one
// folder. Run in the foreground:
//
//   velmora_failing_fs [--fail-flush] [--fail-fsync] [--block=OP[@OFFSET]] MOUNTPOINT
//
// --fail-flush   close() (FUSE's flush) of a file written since its last
//                flush fails with EIO, as NFS and SMB clients report data
//                they could not deliver;
// --fail-fsync   fsync() fails with EIO;
// --block=OP     the first call OP (read, write, fsync or flush) at or past
//                OFFSET bytes waits until the process gets SIGUSR1 or a
//                file named "release" is created in its folder (for
//                programs that cannot signal it, such as Windows programs
//                under Wine), like a server that stops answering; it prints
//                "blocked OP" then.
//
// SIGTERM unmounts and ends it (send SIGUSR1 first if a call waits);
// SIGKILL makes the volume vanish: every call on it then fails with
// ENOTCONN until it is unmounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>

namespace {

struct Node {
    std::string data;
    bool written = false; // since the last flush
};

struct Options {
    bool failFlush = false;
    bool failFsync = false;
    std::string blockOp;
    off_t blockAt = 0;
};

Options options;
std::mutex filesMutex;
std::map<std::string, Node> files; // "/name" to its bytes

std::mutex blockMutex;
std::condition_variable releasedSignal;
bool released = false;
bool blockedOnce = false;

// Waits for SIGUSR1 when `op` at `offset` is the call to block.
void MaybeBlock(const char* op, off_t offset)
{
    std::unique_lock lock(blockMutex);
    if (blockedOnce || options.blockOp != op || offset < options.blockAt)
        return;
    blockedOnce = true;
    std::printf("blocked %s\n", op);
    std::fflush(stdout);
    releasedSignal.wait(lock, [] { return released; });
}

void Release()
{
    std::lock_guard lock(blockMutex);
    released = true;
    releasedSignal.notify_all();
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    std::lock_guard lock(filesMutex);
    const auto it = files.find(path);
    if (it == files.end())
        return -ENOENT;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(it->second.data.size());
    return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    std::lock_guard lock(filesMutex);
    for (const auto& [name, node] : files)
        fill(buffer, name.c_str() + 1, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

// Files are opened for direct I/O: each read() and write() is one call
// here, at its own offset, never read ahead nor held in a cache.
int Create(const char* path, mode_t, fuse_file_info* info)
{
    info->direct_io = 1;
    if (std::strcmp(path, "/release") == 0)
        Release();
    std::lock_guard lock(filesMutex);
    files[path];
    return 0;
}

int Open(const char* path, fuse_file_info* info)
{
    info->direct_io = 1;
    std::lock_guard lock(filesMutex);
    const auto it = files.find(path);
    if (it == files.end())
        return -ENOENT;
    if (info->flags & O_TRUNC)
        it->second.data.clear();
    return 0;
}

int Truncate(const char* path, off_t size, fuse_file_info*)
{
    std::lock_guard lock(filesMutex);
    const auto it = files.find(path);
    if (it == files.end())
        return -ENOENT;
    it->second.data.resize(static_cast<std::size_t>(size));
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    MaybeBlock("read", offset);
    std::lock_guard lock(filesMutex);
    const auto it = files.find(path);
    if (it == files.end())
        return -ENOENT;
    const std::string& data = it->second.data;
    if (offset >= static_cast<off_t>(data.size()))
        return 0;
    const std::size_t count = std::min(size, data.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data.data() + offset, count);
    return static_cast<int>(count);
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    MaybeBlock("write", offset);
    std::lock_guard lock(filesMutex);
    const auto it = files.find(path);
    if (it == files.end())
        return -ENOENT;
    std::string& data = it->second.data;
    if (data.size() < static_cast<std::size_t>(offset) + size)
        data.resize(static_cast<std::size_t>(offset) + size);
    std::memcpy(data.data() + offset, buffer, size);
    it->second.written = true;
    return static_cast<int>(size);
}

int Flush(const char* path, fuse_file_info*)
{
    MaybeBlock("flush", 0);
    std::lock_guard lock(filesMutex);
    const auto it = files.find(path);
    if (it == files.end())
        return 0;
    const bool written = std::exchange(it->second.written, false);
    return options.failFlush && written ? -EIO : 0;
}

int Fsync(const char*, int, fuse_file_info*)
{
    MaybeBlock("fsync", 0);
    return options.failFsync ? -EIO : 0;
}

int Unlink(const char* path)
{
    std::lock_guard lock(filesMutex);
    return files.erase(path) ? 0 : -ENOENT;
}

int Utimens(const char*, const timespec*, fuse_file_info*) { return 0; }

// SIGUSR1 releases a blocked call; it is taken by this thread alone.
void WaitForRelease()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    int signal = 0;
    sigwait(&set, &signal);
    Release();
}

bool ParseOption(const std::string& arg)
{
    if (arg == "--fail-flush")
        options.failFlush = true;
    else if (arg == "--fail-fsync")
        options.failFsync = true;
    else if (arg.starts_with("--block=")) {
        const std::string what = arg.substr(8);
        const auto at = what.find('@');
        options.blockOp = what.substr(0, at);
        options.blockAt = at == std::string::npos ? 0 : std::stoll(what.substr(at + 1));
    } else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> fuseArgs{argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                                const_cast<char*>("fsname=velmora_failing,subtype=velmora_failing")};
    for (int i = 1; i < argc; ++i)
        if (!ParseOption(argv[i]))
            fuseArgs.push_back(argv[i]);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitForRelease).detach();

    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.create = Create;
    operations.open = Open;
    operations.truncate = Truncate;
    operations.read = Read;
    operations.write = Write;
    operations.flush = Flush;
    operations.fsync = Fsync;
    operations.unlink = Unlink;
    operations.utimens = Utimens;
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
