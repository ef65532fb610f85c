// Benchmarks of the stream enumeration on a scratch NTFS volume, each goal
// a ratio against a baseline measured in the same run:
// - the backup walk over a file whose main stream is 1 GiB against the same
//   walk over an empty file (the walk passes over data, never reads it);
// - a whole walk over 8,000 named streams, under either strategy, against
//   the bare calls any lister must make: one getxattr of the volume's
//   stream list and one stat per stream.
#include <cstdio>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <benchmark/benchmark.h>

#include "bench/enumeration_files.h"
#include "bench/enumeration_ratios.h"
#include "platform/win32.h"
#include "streams/ADSUtils.h"

namespace {

enumbench::BenchFiles files;

// AdsFindFirst / AdsFindNext / AdsFindClose over one item; returns the
// number of streams reported.
int WalkStreams(const std::u16string& path, bool backupWalk)
{
    ads::ForceBackupRead = backupWalk;
    ads::TFindStreamData data;
    int count = 0;
    for (bool more = ads::AdsFindFirst(path, data); more; more = ads::AdsFindNext(data)) {
        benchmark::DoNotOptimize(data.Size);
        ++count;
    }
    ads::AdsFindClose(data);
    return count;
}

void CheckCount(benchmark::State& state, int count, int expected)
{
    if (count != expected)
        state.SkipWithError(("reported " + std::to_string(count) + " streams, expected " +
                             std::to_string(expected)).c_str());
}

void BM_BackupWalkOfEmptyFile(benchmark::State& state)
{
    const std::u16string path = platform::FromUtf8(files.emptyFile);
    for (auto _ : state)
        CheckCount(state, WalkStreams(path, true), 1);
}

void BM_BackupWalkOfOneGiBFile(benchmark::State& state)
{
    const std::u16string path = platform::FromUtf8(files.bigFile);
    for (auto _ : state)
        CheckCount(state, WalkStreams(path, true), 1);
}

// The baseline: what any lister of the streams must ask the volume.
int BareCalls(const std::string& file, std::vector<char>& list, std::string& streamPath)
{
    struct stat st {};
    int count = ::stat(file.c_str(), &st) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(st.st_size);
    const ssize_t size = ::getxattr(file.c_str(), "ntfs.streams.list", list.data(), list.size());
    streamPath.assign(file).append(":");
    const std::size_t base = streamPath.size();
    for (ssize_t begin = 0; begin < size;) {
        const char* name = list.data() + begin;
        const std::size_t length = std::char_traits<char>::length(name);
        streamPath.resize(base);
        streamPath.append(name, length);
        count += ::stat(streamPath.c_str(), &st) == 0 ? 1 : 0;
        benchmark::DoNotOptimize(st.st_size);
        begin += static_cast<ssize_t>(length) + 1;
    }
    return count;
}

void BM_BareCallsOfManyStreams(benchmark::State& state)
{
    std::vector<char> list(1 << 20);
    list.back() = '\0';
    std::string streamPath;
    for (auto _ : state)
        CheckCount(state, BareCalls(files.manyStreams, list, streamPath), enumbench::ManyStreamsCount + 1);
}

void BM_FindStreamWalkOfManyStreams(benchmark::State& state)
{
    const std::u16string path = platform::FromUtf8(files.manyStreams);
    for (auto _ : state)
        CheckCount(state, WalkStreams(path, false), enumbench::ManyStreamsCount + 1);
}

void BM_BackupWalkOfManyStreams(benchmark::State& state)
{
    const std::u16string path = platform::FromUtf8(files.manyStreams);
    for (auto _ : state)
        CheckCount(state, WalkStreams(path, true), enumbench::ManyStreamsCount + 1);
}

// Repetitions are interleaved at random (see scripts/bench.sh), so the
// baseline and the measured walk meet the same disturbances.
BENCHMARK(BM_BackupWalkOfEmptyFile)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(BM_BackupWalkOfOneGiBFile)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(BM_BareCallsOfManyStreams)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(15);
BENCHMARK(BM_FindStreamWalkOfManyStreams)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(15);
BENCHMARK(BM_BackupWalkOfManyStreams)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(15);

const std::vector<enumbench::RatioGoal> goals = {
    {"backup walk, 1 GiB main stream / empty file", "BM_BackupWalkOfOneGiBFile", "BM_BackupWalkOfEmptyFile", 1.05},
    {"find-stream walk, 8,000 streams / bare calls", "BM_FindStreamWalkOfManyStreams", "BM_BareCallsOfManyStreams",
     1.10},
    {"backup walk, 8,000 streams / bare calls", "BM_BackupWalkOfManyStreams", "BM_BareCallsOfManyStreams", 1.10},
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        files = enumbench::PrepareBenchFiles();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "enumeration_bench: %s\n", e.what());
        return 1;
    }
    ads::BindStreamFunctions();
    enumbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ads::ReleaseStreamFunctions();
    benchmark::Shutdown();
    reporter.PrintRatios(goals);
    return 0;
}
