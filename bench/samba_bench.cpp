// A whole walk over a file carrying 1,000 streams in Samba's attributes
// ("user.DosStream.<name>:$DATA", 8 bytes and the server's NUL each), under
// either strategy, against the bare calls any lister of them must make:
// one listxattr, and one size query per stream (a stat for the main stream,
// a getxattr of each value, which alone tells whether it ends in the NUL).
// Measured in pairs in the same run, on the folder VELMORA_BENCH_DIR names.
#include <string>
#include <vector>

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

std::string PrepareFile()
{
    using namespace std::string_view_literals;
    return enumbench::MakeAttributeFile({"samba", "many-attributes.txt", Prefix, ":$DATA", "8 bytes!\0"sv,
                                         "a file system that holds 1,000 attributes a file: tmpfs, XFS, btrfs"},
                                        StreamCount);
}

int BareCalls(const std::string& file, std::vector<char>& names, std::vector<char>& value)
{
    return enumbench::BareAttributeCalls(file, Prefix, names, [&](const char* name) {
        const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
        benchmark::DoNotOptimize(got > 0 && value[static_cast<std::size_t>(got) - 1] == '\0');
        return got >= 0;
    });
}

void WalkAgainstBareCalls(benchmark::State& state, const std::string& name, bool backupWalk)
{
    const std::u16string path = platform::FromUtf8(manyStreams);
    std::vector<char> names(1 << 16);
    std::vector<char> value(1 << 16);
    enumbench::RunPairs(
        state, name, [&] { enumbench::CheckCount(state, enumbench::WalkStreams(path, backupWalk), StreamCount + 1); },
        [&] { enumbench::CheckCount(state, BareCalls(manyStreams, names, value), StreamCount + 1); });
}

void BM_FindStreamWalkOfAttributesAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, false);
}

void BM_BackupWalkOfAttributesAgainstBareCalls(benchmark::State& state)
{
    WalkAgainstBareCalls(state, __func__, true);
}

BENCHMARK(BM_FindStreamWalkOfAttributesAgainstBareCalls)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackupWalkOfAttributesAgainstBareCalls)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

const std::vector<enumbench::PairGoal> goals = {
    {"find-stream walk, 1,000 attribute streams / bare calls", "BM_FindStreamWalkOfAttributesAgainstBareCalls", 1.10},
    {"backup walk, 1,000 attribute streams / bare calls", "BM_BackupWalkOfAttributesAgainstBareCalls", 1.10},
};

} // namespace

int main(int argc, char** argv)
{
    return enumbench::RunWalkBenchmarks(argc, argv, "samba_bench", [] { manyStreams = PrepareFile(); }, goals);
}
