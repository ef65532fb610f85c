// A whole walk over a file carrying 1,000 streams on an NTFS volume that
// ntfs-3g mounts with its defaults (each stream the attribute
// "user.<name>", 8 bytes), under either strategy, against the bare calls
// any lister of them must make: one listxattr, and one size query per
// stream (and a stat for the main stream). Measured in pairs in the same
// run, on the folder VELMORA_BENCH_DIR names. And a drop's work on a file
// whose streams are values of 64 KiB (the listing and the status note after
// it) against the calls that must read each such value once: only reading
// it tells a stream of exactly 64 KiB from one over the limit.
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <benchmark/benchmark.h>

#include "bench/attribute_file.h"
#include "bench/enumeration_pairs.h"
#include "bench/stream_walk.h"
#include "platform/hidden_streams.h"
#include "platform/win32.h"

namespace {

constexpr int StreamCount = 1000;
constexpr std::string_view Prefix = "user.";
constexpr int LargeStreamCount = 16;
constexpr std::size_t LargeValueSize = 65536;
std::string manyStreams;
std::string largeStreams;

std::string PrepareFile()
{
    return enumbench::MakeAttributeFile({"ntfs-attributes", "many-streams.txt", Prefix, "", "8 bytes!",
                                         "an NTFS volume mounted by ntfs-3g with its defaults"},
                                        StreamCount);
}

std::string PrepareLargeFile()
{
    static const std::string value(LargeValueSize, 'v');
    return enumbench::MakeAttributeFile({"ntfs-attributes", "large-streams.txt", Prefix, "", value,
                                         "an NTFS volume mounted by ntfs-3g with its defaults"},
                                        LargeStreamCount);
}

int BareCalls(const std::string& file, std::vector<char>& names)
{
    return enumbench::BareAttributeCalls(file, Prefix, names, [&](const char* name) {
        const ssize_t streamSize = ::getxattr(file.c_str(), name, nullptr, 0);
        benchmark::DoNotOptimize(streamSize);
        return streamSize >= 0;
    });
}

void WalkAgainstBareCalls(benchmark::State& state, const std::string& name, bool backupWalk)
{
    const std::u16string path = platform::FromUtf8(manyStreams);
    std::vector<char> names(1 << 16);
    enumbench::RunPairs(
        state, name, [&] { enumbench::CheckCount(state, enumbench::WalkStreams(path, backupWalk), StreamCount + 1); },
        [&] { enumbench::CheckCount(state, BareCalls(manyStreams, names), StreamCount + 1); });
}

void BM_FindStreamWalkOfNtfsAttributesAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, false);
}

void BM_BackupWalkOfNtfsAttributesAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, true);
}

// A drop under the find-stream functions: the rows, then the note.
void BM_DropOfLargeNtfsAttributesAgainstReadingEachOnce(benchmark::State& state)
{
    const std::u16string path = platform::FromUtf8(largeStreams);
    std::vector<char> names(1 << 16);
    std::vector<char> value(LargeValueSize);
    const auto readEachOnce = [&](const char* name) {
        const ssize_t size = ::getxattr(largeStreams.c_str(), name, nullptr, 0);
        return size >= 0 && ::getxattr(largeStreams.c_str(), name, value.data(), value.size()) >= 0;
    };
    enumbench::RunPairs(
        state, __func__,
        [&] {
            enumbench::CheckCount(state, enumbench::WalkStreams(path, false), LargeStreamCount + 1);
            benchmark::DoNotOptimize(platform::HiddenStreamsNote(path));
        },
        [&] {
            enumbench::CheckCount(state, enumbench::BareAttributeCalls(largeStreams, Prefix, names, readEachOnce),
                                  LargeStreamCount + 1);
        });
}

BENCHMARK(BM_FindStreamWalkOfNtfsAttributesAgainstBareCalls)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackupWalkOfNtfsAttributesAgainstBareCalls)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropOfLargeNtfsAttributesAgainstReadingEachOnce)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

const std::vector<enumbench::PairGoal> goals = {
    {"find-stream walk, 1,000 ntfs-3g attribute streams / bare calls",
     "BM_FindStreamWalkOfNtfsAttributesAgainstBareCalls", 1.10},
    {"backup walk, 1,000 ntfs-3g attribute streams / bare calls", "BM_BackupWalkOfNtfsAttributesAgainstBareCalls",
     1.10},
    // The listing and the note each also ask which layout the volume has.
    {"drop (rows and note), 16 ntfs-3g attribute streams of 64 KiB / reading each once",
     "BM_DropOfLargeNtfsAttributesAgainstReadingEachOnce", 1.35},
};

} // namespace

int main(int argc, char** argv)
{
    return enumbench::RunWalkBenchmarks(argc, argv, "ntfs_attributes_bench", [] {
        manyStreams = PrepareFile();
        largeStreams = PrepareLargeFile();
    },
                                        goals);
}
