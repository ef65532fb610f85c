/*
 * Prepares the benchmark files after checking that the folder's volume answers for the
 * ntfs.streams.list attribute. The empty and the big file are written again on each call. The file
 * with many streams is kept when its stream count already matches, since making it takes an open,
 * a write and a close per stream.
 */
#include "bench/enumeration_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace enumbench {

namespace {

constexpr off_t OneGiB = off_t{1} << 30;

void Fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A size of 0 leaves the length as written, so "main" stays 4 bytes. Another size sets the length
// through ftruncate, which extends the big file to 1 GiB without writing its data.
void WriteFile(const std::string& path, const std::string& bytes, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Fail("cannot create", path);
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                         (size == 0 || ::ftruncate(fd, size) == 0);
    ::close(fd);
    if (!written)
        Fail("cannot write", path);
}

// Number of named streams, from the volume's list (names separated by NUL).
int NamedStreamCount(const std::string& path)
{
    // With no buffer and size 0 the call only reports how many bytes the list needs.
    const ssize_t size = ::getxattr(path.c_str(), "ntfs.streams.list", nullptr, 0);
    if (size <= 0)
        return 0;
    std::vector<char> list(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(path.c_str(), "ntfs.streams.list", list.data(), list.size());
    // NULs stand between names, so the count starts at one: three names have two NULs, giving 1 +
    // 2 = 3.
    int count = got > 0 ? 1 : 0;
    for (ssize_t i = 0; i < got; ++i)
        count += list[static_cast<std::size_t>(i)] == '\0';
    return count;
}

// Three characters of 0-9a-z: the shortest names that number them all.
std::string StreamName(int index)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The digits are those of the index in base 36: 36 gives "010" and 7999 gives "667". Names
    // repeat from index 46656 (36 cubed) on.
    return {digits[index / 1296 % 36], digits[index / 36 % 36], digits[index % 36]};
}

void MakeManyStreams(const std::string& path)
{
    // Only the number of streams is compared, so a change to their names or contents alone does
    // not rebuild an existing file.
    if (NamedStreamCount(path) == ManyStreamsCount)
        return;
    ::unlink(path.c_str()); // streams left by an earlier, broken run
    WriteFile(path, "main", 0);
    for (int i = 0; i < ManyStreamsCount; ++i)
        WriteFile(path + ":" + StreamName(i), "12345678", 0);
    if (NamedStreamCount(path) != ManyStreamsCount)
        throw std::runtime_error("the volume did not keep " + std::to_string(ManyStreamsCount) + " streams on " + path);
}

} // namespace

BenchFiles PrepareBenchFiles()
{
    const char* dir = std::getenv("VELMORA_BENCH_DIR");
    if (!dir || !*dir)
        throw std::runtime_error("VELMORA_BENCH_DIR must name a mounted NTFS volume (see scripts/bench.sh)");
    const std::string root(dir);
    // A result of 0 passes, as the folder itself needs no streams; only a failed query stops the
    // run.
    if (::getxattr(root.c_str(), "ntfs.streams.list", nullptr, 0) < 0)
        Fail("no named streams on", root);
    BenchFiles files{root + "/empty.bin", root + "/big.bin", root + "/many.bin"};
    WriteFile(files.emptyFile, "", 0);
    WriteFile(files.bigFile, "", OneGiB);
    MakeManyStreams(files.manyStreams);
    return files;
}

} // namespace enumbench
