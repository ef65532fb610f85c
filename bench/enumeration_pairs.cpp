#include "bench/enumeration_pairs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/extra_mounts.h"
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

namespace {

// The goals, their texts naming the mounts they were measured with.
std::vector<PairGoal> Named(const std::vector<PairGoal>& goals, const std::string& mounts)
{
    std::vector<PairGoal> named = goals;
    for (PairGoal& goal : named)
        goal.what += ", " + mounts;
    return named;
}

void RunAndPrint(const std::vector<PairGoal>& goals)
{
    benchmark::RunSpecifiedBenchmarks();
    PrintRatios(goals);
    std::fflush(stdout);
}

// The benchmarks run once as the machine is, in a child process (a run
// of benchmarks cannot be repeated in one process), then once with the
// extra mounts, in a private mount namespace. Without a namespace the
// second run is skipped with its reason.
int RunWithAndWithoutMounts(int mounts, const std::vector<PairGoal>& goals)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot fork for the run without extra mounts");
    if (child == 0) {
        RunAndPrint(Named(goals, "no extra mounts"));
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    if (const std::string reason = EnterPrivateMountNamespace(); !reason.empty()) {
        std::printf("\nThe run with %d extra mounts is skipped: %s\n", mounts, reason.c_str());
        return 0;
    }
    MakeExtraMounts(mounts);
    RunAndPrint(Named(goals, std::to_string(mounts) + " extra mounts"));
    return 0;
}

} // namespace

int RunWalkBenchmarks(int argc, char** argv, const char* program, const std::function<void()>& prepare,
                      const std::vector<PairGoal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int status = 0;
    try {
        prepare();
        ads::BindStreamFunctions();
        if (const int mounts = ExtraMountsAsked())
            status = RunWithAndWithoutMounts(mounts, goals);
        else
            RunAndPrint(goals);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    ads::ReleaseStreamFunctions();
    benchmark::Shutdown();
    return status;
}

} // namespace enumbench
