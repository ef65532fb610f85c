// Writing the test data set against the same bytes written by plain POSIX
// calls with the same write sizes, in the same folder of the scratch NTFS
// volume named by VELMORA_BENCH_DIR.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "app/testdata.h"
#include "bench/enumeration_ratios.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchFolder(const char* name)
{
    const char* root = std::getenv("VELMORA_BENCH_DIR");
    // An empty value is refused like an unset one, because the folder would otherwise be created
    // relative to the current directory.
    if (!root || !*root)
        throw std::runtime_error("VELMORA_BENCH_DIR is not set: run scripts/bench.sh testdata");
    const fs::path folder = fs::path(root) / name;
    fs::create_directories(folder);
    return folder;
}

// Each chunk becomes one write call, so the vector's layout decides the write sizes. A short write
// counts as a failure, and O_TRUNC lets later iterations write the same path afresh.
void WriteChunks(const char* path, const std::vector<std::string>& chunks)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot create ") + path);
    for (const std::string& chunk : chunks)
        if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            throw std::runtime_error(std::string("cannot write ") + path);
    close(fd);
}

// The same files, streams, folder and write sizes as the test data set.
void WritePlain()
{
    WriteChunks("velmora.txt", {app::TestTextBytes(u"ABCDEFG")});
    WriteChunks("velmora.txt:ZZZ", {app::TestTextBytes(std::u16string(17, u'Z'))});
    std::vector<std::string> blocks;
    // One million bytes in 1,000 writes. The fill byte wraps: block 255 holds 255, block 256 holds
    // 0 and block 1000 holds 232.
    for (int k = 1; k <= 1000; ++k)
        blocks.emplace_back(1000, static_cast<char>(k % 256));
    WriteChunks("velmora.txt:binary", blocks);
    WriteChunks("velmora.txt:雲海石灯", {app::TestTextBytes(u"古池や蛙飛込む水の音")});
    // From the second iteration on the folder already exists and this call changes nothing.
    mkdir("velmora", 0755);
    WriteChunks("velmora:ADS on Folder", {app::TestTextBytes(u"ADS on Folder Data")});
}

void BM_PlainWrites(benchmark::State& state)
{
    // WritePlain uses relative names, so the folder must be current first; doing this before the
    // loop keeps it out of the timing.
    fs::current_path(BenchFolder("plain"));
    for (auto _ : state)
        WritePlain();
}

void BM_WriteTestDataSet(benchmark::State& state)
{
    fs::current_path(BenchFolder("testdata"));
    for (auto _ : state)
        app::WriteTestDataSet();
}

BENCHMARK(BM_PlainWrites)->Unit(benchmark::kMillisecond)->Repetitions(15);
BENCHMARK(BM_WriteTestDataSet)->Unit(benchmark::kMillisecond)->Repetitions(15);

// The names must equal the benchmark functions' names, under which the times are stored. The limit
// 1.2 allows 12 ms against a baseline of 10 ms.
const std::vector<enumbench::RatioGoal> goals = {
    {"test data set / plain writes of the same sizes", "BM_WriteTestDataSet", "BM_PlainWrites", 1.2},
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    enumbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(goals);
    benchmark::Shutdown();
    return 0;
}
