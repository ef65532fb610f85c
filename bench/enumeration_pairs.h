// Paired measurement: each iteration times the measured call and its
// baseline back to back, in alternating order, and keeps their ratio. Both
// halves of a pair meet the same load of the machine, so the median of the
// ratios holds steady where single times spread widely.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace enumbench {

struct PairGoal {
    std::string what;
    std::string benchmark;  // the benchmark function that measured the pairs
    double atMost;
};

// The ratios of each benchmark's pairs, by function name.
std::map<std::string, std::vector<double>>& PairRatios();

template <typename Call>
double SecondsOf(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct NothingAfterPair {
    void operator()() const {}
};

// Runs the benchmark's iterations as pairs; the iteration time shown is
// the measured call's. `afterEachPair` runs untimed after each pair (to
// check what the pair did, or to let a window settle).
template <typename Measured, typename Baseline, typename AfterPair = NothingAfterPair>
void RunPairs(benchmark::State& state, const std::string& name, Measured measured, Baseline baseline,
              AfterPair afterEachPair = {})
{
    auto& ratios = PairRatios()[name];
    bool measuredFirst = false;
    for (auto _ : state) {
        measuredFirst = !measuredFirst;
        double measuredTime = 0;
        double baselineTime = 0;
        if (measuredFirst) {
            measuredTime = SecondsOf(measured);
            baselineTime = SecondsOf(baseline);
        } else {
            baselineTime = SecondsOf(baseline);
            measuredTime = SecondsOf(measured);
        }
        ratios.push_back(measuredTime / baselineTime);
        state.SetIterationTime(measuredTime);
        afterEachPair();
    }
}

// Prints, for each goal, the median ratio of its pairs and the middle half
// of their spread.
void PrintRatios(const std::vector<PairGoal>& goals);

// Fails the benchmark when a walk reported another number of streams.
void CheckCount(benchmark::State& state, int count, int expected);

// The whole run of a paired walk benchmark: `prepare` makes its files (it
// throws with the reason when it cannot), the find-stream functions are
// bound as at the program's start, the benchmarks run and the ratios are
// printed. Returns the exit status.
int RunWalkBenchmarks(int argc, char** argv, const char* program, const std::function<void()>& prepare,
                      const std::vector<PairGoal>& goals);

} // namespace enumbench
