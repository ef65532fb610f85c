// A whole walk over a file carrying 1,000 streams on an NTFS volume that
// ntfs-3g mounts with its defaults (each stream the attribute
// "user.<name>", 8 bytes), under either strategy, against the bare calls
// any lister of them must make: one listxattr, and one size query per
// stream (and a stat for the main stream). Measured in pairs in the same
// run, on the folder VELMORA_BENCH_DIR names.
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <benchmark/benchmark.h>

#include "bench/attribute_file.h"
#include "bench/enumeration_pairs.h"
#include "bench/stream_walk.h"
#include "platform/win32.h"

namespace {

constexpr int StreamCount = 1000;
constexpr std::string_view Prefix = "user.";
std::string manyStreams;

std::string PrepareFile()
{
    return enumbench::MakeAttributeFile({"ntfs-attributes", "many-streams.txt", Prefix, "", "8 bytes!",
                                         "an NTFS volume mounted by ntfs-3g with its defaults"},
                                        StreamCount);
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

BENCHMARK(BM_FindStreamWalkOfNtfsAttributesAgainstBareCalls)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackupWalkOfNtfsAttributesAgainstBareCalls)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

const std::vector<enumbench::PairGoal> goals = {
    {"find-stream walk, 1,000 ntfs-3g attribute streams / bare calls",
     "BM_FindStreamWalkOfNtfsAttributesAgainstBareCalls", 1.10},
    {"backup walk, 1,000 ntfs-3g attribute streams / bare calls", "BM_BackupWalkOfNtfsAttributesAgainstBareCalls",
     1.10},
};

} // namespace

int main(int argc, char** argv)
{
    return enumbench::RunWalkBenchmarks(argc, argv, "ntfs_attributes_bench", [] { manyStreams = PrepareFile(); },
                                        goals);
}
