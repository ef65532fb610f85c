// A whole walk over a file carrying 1,000 streams in Samba's attributes
// ("user.DosStream.<name>:$DATA", 8 bytes and the server's NUL each), under
// either strategy, against the bare calls any lister of them must make:
// one listxattr, and one size query per stream (a stat for the main stream,
// a getxattr of each value, which alone tells whether it ends in the NUL,
// offered a page of room as the walk first offers: Linux zeroes all the
// room offered, and the 64 KiB it allows would cost twice the call).
// The same for a file a Mac client wrote through fruit's defaults: its
// Finder info in the AppleDouble header "user.org.netatalk.Metadata", its
// resource fork in the AppleDouble file "._name" beside it, and 1,000
// ordinary streams; the bare calls add that attribute's read and one read
// of the AppleDouble file's header.
// Measured in pairs in the same run, on the folder VELMORA_BENCH_DIR names.
#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/attribute_file.h"
#include "bench/enumeration_pairs.h"
#include "bench/stream_walk.h"
#include "platform/win32.h"

namespace {

constexpr int StreamCount = 1000;
constexpr std::string_view Prefix = "user.DosStream.";
std::string manyStreams;
std::string macStreams;
constexpr const char* MacFileName = "mac-client-streams.txt";

std::string PrepareFile()
{
    using namespace std::string_view_literals;
    return enumbench::MakeAttributeFile({"samba", "many-attributes.txt", Prefix, ":$DATA", "8 bytes!\0"sv,
                                         "a file system that holds 1,000 attributes a file: tmpfs, XFS, btrfs"},
                                        StreamCount);
}

// An AppleDouble header (RFC 1740) with the given entries (id, offset,
// length), zeros after it up to `size`.
std::string AppleDouble(const std::vector<std::array<std::uint32_t, 3>>& entries, std::size_t size)
{
    std::string bytes(size, '\0');
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    };
    put(0, 0x00051607);
    put(4, 0x00020000);
    bytes[25] = static_cast<char>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = 0; j < 3; ++j)
            put(26 + 12 * i + 4 * j, entries[i][j]);
    return bytes;
}

// The file a Mac client leaves with fruit's defaults: the server's own
// metadata layout, Finder info "TEXTttxt", and a resource fork of 300 bytes.
std::string PrepareMacFile()
{
    using namespace std::string_view_literals;
    const std::string file = enumbench::MakeAttributeFile(
        {"samba", MacFileName, Prefix, ":$DATA", "8 bytes!\0"sv,
         "a file system that holds 1,000 attributes a file: tmpfs, XFS, btrfs"},
        StreamCount);
    std::string metadata = AppleDouble({{4, 154, 0}, {8, 354, 16}, {9, 122, 32}, {14, 370, 4},
                                        {0x80444556, 374, 0}, {0x80494E4F, 382, 0}, {0x8053594E, 390, 0},
                                        {0x8053567E, 398, 0}},
                                       402);
    metadata.replace(122, 8, "TEXTttxt");
    if (::setxattr(file.c_str(), "user.org.netatalk.Metadata", metadata.data(), metadata.size(), 0) < 0)
        throw std::runtime_error("cannot set user.org.netatalk.Metadata on " + file);
    std::string sidecar = AppleDouble({{2, 82, 300}, {9, 50, 32}}, 382);
    std::ofstream(file.substr(0, file.rfind('/') + 1) + "._" + MacFileName, std::ios::binary) << sidecar;
    return file;
}

int BareCalls(const std::string& file, std::vector<char>& names, std::vector<char>& value)
{
    return enumbench::BareAttributeCalls(file, Prefix, names, [&](const char* name) {
        const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
        benchmark::DoNotOptimize(got > 0 && value[static_cast<std::size_t>(got) - 1] == '\0');
        return got >= 0;
    });
}

// The store's bare calls, the metadata attribute's read, and the
// AppleDouble file's header read.
int BareMacCalls(const std::string& file, std::vector<char>& names, std::vector<char>& value)
{
    int count = BareCalls(file, names, value);
    count += ::getxattr(file.c_str(), "user.org.netatalk.Metadata", value.data(), value.size()) == 402 ? 1 : 0;
    const std::string sidecar = file.substr(0, file.rfind('/') + 1) + "._" + MacFileName;
    const int fd = ::open(sidecar.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        count += ::fstat(fd, &st) == 0 && ::pread(fd, value.data(), 512, 0) >= 50 ? 1 : 0;
        ::close(fd);
    }
    return count;
}

using BareCallsOf = int (*)(const std::string& file, std::vector<char>& names, std::vector<char>& value);

// Pairs of a walk over `file` and the bare calls that list its `streams`.
void WalkAgainstBareCalls(benchmark::State& state, const std::string& name, bool backupWalk,
                          const std::string& file, BareCallsOf bareCalls, int streams)
{
    const std::u16string path = platform::FromUtf8(file);
    std::vector<char> names(1 << 16);
    std::vector<char> value(4096);
    enumbench::RunPairs(
        state, name, [&] { enumbench::CheckCount(state, enumbench::WalkStreams(path, backupWalk), streams); },
        [&] { enumbench::CheckCount(state, bareCalls(file, names, value), streams); });
}

void BM_FindStreamWalkOfAttributesAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, false, manyStreams, BareCalls, StreamCount + 1);
}

void BM_BackupWalkOfAttributesAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, true, manyStreams, BareCalls, StreamCount + 1);
}

// The main stream, 1,000 ordinary streams, AFP_AfpInfo and AFP_Resource.
void BM_FindStreamWalkOfMacStreamsAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, false, macStreams, BareMacCalls, StreamCount + 3);
}

void BM_BackupWalkOfMacStreamsAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, true, macStreams, BareMacCalls, StreamCount + 3);
}

BENCHMARK(BM_FindStreamWalkOfAttributesAgainstBareCalls)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackupWalkOfAttributesAgainstBareCalls)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindStreamWalkOfMacStreamsAgainstBareCalls)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackupWalkOfMacStreamsAgainstBareCalls)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

const std::vector<enumbench::PairGoal> goals = {
    {"find-stream walk, 1,000 attribute streams / bare calls", "BM_FindStreamWalkOfAttributesAgainstBareCalls", 1.10},
    {"backup walk, 1,000 attribute streams / bare calls", "BM_BackupWalkOfAttributesAgainstBareCalls", 1.10},
    {"find-stream walk, Mac client's file / bare calls", "BM_FindStreamWalkOfMacStreamsAgainstBareCalls", 1.10},
    {"backup walk, Mac client's file / bare calls", "BM_BackupWalkOfMacStreamsAgainstBareCalls", 1.10},
};

} // namespace

int main(int argc, char** argv)
{
    return enumbench::RunWalkBenchmarks(argc, argv, "samba_bench", [] {
        manyStreams = PrepareFile();
        macStreams = PrepareMacFile();
    }, goals);
}
