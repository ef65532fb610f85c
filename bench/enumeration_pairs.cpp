/*
 * Runs paired benchmarks from argument parsing to the printed verdict. The map returned by
 * PairRatios is the shared store: benchmarks append under their function names, and PrintRatios
 * reads it back by each goal's name once the runs are over.
 */
#include "bench/enumeration_pairs.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "streams/ADSUtils.h"

namespace enumbench {

namespace {

// The value below which the given fraction of the sorted values lies.
double Quantile(const std::vector<double>& sorted, double fraction)
{
    // Rounds to the nearest rank: with 200 values, fraction 0.25 gives 0.25 * 199 + 0.5 = 50.25,
    // so index 50. The values must be sorted and not empty, since size() - 1 would wrap around for
    // none.
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[index];
}

} // namespace

std::map<std::string, std::vector<double>>& PairRatios()
{
    static std::map<std::string, std::vector<double>> ratios;
    return ratios;
}

void PrintRatios(const std::vector<PairGoal>& goals)
{
    std::printf("\nRatios measured / baseline, median of the pairs of this run [middle half]:\n");
    for (const PairGoal& goal : goals) {
        // A copy, so sorting leaves the stored order alone. A name without measurements gets an
        // empty entry here and is reported as not measured.
        auto ratios = PairRatios()[goal.benchmark];
        if (ratios.empty()) {
            std::printf("  %-46s not measured\n", goal.what.c_str());
            continue;
        }
        std::sort(ratios.begin(), ratios.end());
        const double median = Quantile(ratios, 0.5);
        std::printf("  %-46s %.3f [%.3f, %.3f] over %zu pairs (goal <= %.2f: %s)\n", goal.what.c_str(), median,
                    Quantile(ratios, 0.25), Quantile(ratios, 0.75), ratios.size(), goal.atMost,
                    median <= goal.atMost ? "met" : "MISSED");
    }
}

void CheckCount(benchmark::State& state, int count, int expected)
{
    if (count != expected)
        state.SkipWithError(("reported " + std::to_string(count) + " streams, expected " +
                             std::to_string(expected)).c_str());
}

int RunWalkBenchmarks(int argc, char** argv, const char* program, const std::function<void()>& prepare,
                      const std::vector<PairGoal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        prepare();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    // Bound only after prepare succeeded, so the early returns have nothing to release.
    ads::BindStreamFunctions();
    benchmark::RunSpecifiedBenchmarks();
    ads::ReleaseStreamFunctions();
    benchmark::Shutdown();
    PrintRatios(goals);
    return 0;
}

} // namespace enumbench
