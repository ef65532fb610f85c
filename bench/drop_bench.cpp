// Dropping a file with 8,000 named streams on the main window, from the
// drop until the window's handler has returned (every row listed, the
// status set), against AdsFindFirst / AdsFindNext / AdsFindClose over the
// same file without a window, measured in pairs in the same run, with the
// find-stream functions and with the backup walk. The window is on Qt's
// offscreen platform; the file is on the scratch NTFS volume named by
// VELMORA_BENCH_DIR.
//   drop_bench [--pairs=N] [Google Benchmark options]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/drop_window.h"
#include "bench/enumeration_files.h"
#include "bench/enumeration_pairs.h"
#include "bench/stream_walk.h"
#include "platform/win32.h"
#include "streams/ADSUtils.h"

namespace {

enumbench::BenchFiles files;
dropbench::MainWindowUnderTest* mainWindow = nullptr;

constexpr int ExpectedRows = enumbench::ManyStreamsCount + 1; // the main stream too

void Expect(benchmark::State& state, bool holds, const std::string& what)
{
    if (!holds && !state.error_occurred())
        state.SkipWithError(what.c_str());
}

void DropAgainstWalk(benchmark::State& state, const std::string& name, bool backupWalk)
{
    const std::u16string path = platform::FromUtf8(files.manyStreams);
    mainWindow->UseFindStreamFunctions(!backupWalk);
    // A first drop fills the list, so that every timed drop replaces a full
    // one, as a second drop of the same file does.
    mainWindow->Drop(path);
    mainWindow->LetEventsThrough();
    enumbench::RunPairs(
        state, name, [&] { Expect(state, mainWindow->Drop(path), "the window refused the drop"); },
        [&] {
            const int count = enumbench::WalkStreams(path, backupWalk);
            Expect(state, count == ExpectedRows, "the walk reported " + std::to_string(count) + " streams");
        },
        [&] {
            Expect(state, mainWindow->RowCount() == ExpectedRows,
                   "the window listed " + std::to_string(mainWindow->RowCount()) + " rows");
            Expect(state, mainWindow->StatusText() == u"ok!", "the status is not \"ok!\"");
            mainWindow->LetEventsThrough();
        });
}

void BM_DropWithFindStreamFunctionsAgainstWalk(benchmark::State& state) { DropAgainstWalk(state, __func__, false); }

void BM_DropWithBackupWalkAgainstWalk(benchmark::State& state) { DropAgainstWalk(state, __func__, true); }

// Pairs per strategy: --pairs=N, 60 unless given (a few for a run under
// callgrind).
int TakePairsOption(int& argc, char** argv)
{
    int pairs = 60;
    const std::string option = "--pairs=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind(option, 0) == 0)
            pairs = std::max(1, std::atoi(argv[i] + option.size()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return pairs;
}

void RegisterBenchmarks(int pairs)
{
    for (auto* run : {benchmark::RegisterBenchmark("BM_DropWithFindStreamFunctionsAgainstWalk",
                                                   BM_DropWithFindStreamFunctionsAgainstWalk),
                      benchmark::RegisterBenchmark("BM_DropWithBackupWalkAgainstWalk", BM_DropWithBackupWalkAgainstWalk)})
        run->UseManualTime()->Iterations(pairs)->Unit(benchmark::kMillisecond);
}

const std::vector<enumbench::PairGoal> goals = {
    {"drop on the window / walk, find-stream functions", "BM_DropWithFindStreamFunctionsAgainstWalk", 1.20},
    {"drop on the window / walk, backup walk", "BM_DropWithBackupWalkAgainstWalk", 1.20},
};

} // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks(TakePairsOption(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        files = enumbench::PrepareBenchFiles();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drop_bench: %s\n", e.what());
        return 1;
    }
    // As the program does: the find-stream functions are bound before the
    // main window exists, and released after it has gone.
    ads::BindStreamFunctions();
    {
        dropbench::MainWindowUnderTest window(argc, argv);
        mainWindow = &window;
        benchmark::RunSpecifiedBenchmarks();
        mainWindow = nullptr;
    }
    ads::ReleaseStreamFunctions();
    benchmark::Shutdown();
    enumbench::PrintRatios(goals);
    return 0;
}
