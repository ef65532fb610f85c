// Benchmarks of the stream enumeration on a scratch NTFS volume, each goal
// a ratio against a baseline measured in pairs with it in the same run:
// - the backup walk over a file whose main stream is 1 GiB against the same
//   walk over an empty file (the walk passes over data, never reads it);
// - a whole walk over 8,000 named streams, under either strategy, against
//   the bare calls any lister must make: one getxattr of the volume's
//   stream list and one stat per stream.
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <benchmark/benchmark.h>

#include "bench/enumeration_files.h"
#include "bench/enumeration_pairs.h"
#include "bench/stream_walk.h"
#include "platform/win32.h"

namespace {

enumbench::BenchFiles files;

using enumbench::WalkStreams;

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

void BM_BackupWalkOfOneGiBFileAgainstEmptyFile(benchmark::State& state)
{
    const std::u16string big = platform::FromUtf8(files.bigFile);
    const std::u16string empty = platform::FromUtf8(files.emptyFile);
    enumbench::RunPairs(
        state, __func__, [&] { enumbench::CheckCount(state, WalkStreams(big, true), 1); },
        [&] { enumbench::CheckCount(state, WalkStreams(empty, true), 1); });
}

// A whole walk over the many streams against the bare calls.
void WalkAgainstBareCalls(benchmark::State& state, const std::string& name, bool backupWalk)
{
    const std::u16string path = platform::FromUtf8(files.manyStreams);
    std::vector<char> list(1 << 20);
    std::string streamPath;
    const int expected = enumbench::ManyStreamsCount + 1;
    enumbench::RunPairs(
        state, name, [&] { enumbench::CheckCount(state, WalkStreams(path, backupWalk), expected); },
        [&] { enumbench::CheckCount(state, BareCalls(files.manyStreams, list, streamPath), expected); });
}

void BM_FindStreamWalkAgainstBareCalls(benchmark::State& state) { WalkAgainstBareCalls(state, __func__, false); }

void BM_BackupWalkAgainstBareCalls(benchmark::State& state) { WalkAgainstBareCalls(state, __func__, true); }

BENCHMARK(BM_BackupWalkOfOneGiBFileAgainstEmptyFile)->UseManualTime()->MinTime(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindStreamWalkAgainstBareCalls)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupWalkAgainstBareCalls)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

const std::vector<enumbench::PairGoal> goals = {
    {"backup walk, 1 GiB main stream / empty file", "BM_BackupWalkOfOneGiBFileAgainstEmptyFile", 1.05},
    {"find-stream walk, 8,000 streams / bare calls", "BM_FindStreamWalkAgainstBareCalls", 1.10},
    {"backup walk, 8,000 streams / bare calls", "BM_BackupWalkAgainstBareCalls", 1.10},
};

} // namespace

int main(int argc, char** argv)
{
    return enumbench::RunWalkBenchmarks(argc, argv, "enumeration_bench", [] { files = enumbench::PrepareBenchFiles(); }, goals);
}
