/*
 * Gathers repetition times while the console output goes on as usual, then sets pairs of
 * benchmarks against each other. ReportRuns fills times_ as results arrive, so PrintRatios has to
 * be called after the benchmarks have run.
 */
#include "bench/enumeration_ratios.h"

#include <algorithm>
#include <cstdio>

namespace enumbench {

namespace {

double Median(std::vector<double> values)
{
    // Sorts its own copy. An even count averages the two middle values: 1, 2, 4, 9 gives (2 + 4) /
    // 2 = 3. The input must not be empty.
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    // Aggregate rows such as mean and stddev are left out, as they would count as extra
    // repetitions. Times come in each benchmark's own unit, so both sides of a goal need the same
    // one.
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintRatios(const std::vector<RatioGoal>& goals) const
{
    std::printf("\nRatios, measured / baseline in this run: of the fastest repetitions (judged against the goal),\n"
                "and of the medians (shows how much the machine disturbed the run):\n");
    for (const RatioGoal& goal : goals) {
        const auto measured = times_.find(goal.measured);
        const auto baseline = times_.find(goal.baseline);
        if (measured == times_.end() || baseline == times_.end()) {
            std::printf("  %-48s not measured\n", goal.what.c_str());
            continue;
        }
        const double fastest = Fastest(measured->second) / Fastest(baseline->second);
        const double median = Median(measured->second) / Median(baseline->second);
        std::printf("  %-46s fastest %.3f  median %.3f  (goal <= %.2f: %s)\n", goal.what.c_str(), fastest, median,
                    goal.atMost, fastest <= goal.atMost ? "met" : "MISSED");
    }
}

} // namespace enumbench
