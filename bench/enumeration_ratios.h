// A console reporter that also keeps each benchmark's repetition times and
// prints, after the run, for each goal the ratio of the fastest repetitions
// (a busy machine only ever adds time) and the ratio of the medians.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace enumbench {

struct RatioGoal {
    std::string what;
    std::string measured;  // benchmark function names
    std::string baseline;
    double atMost;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintRatios(const std::vector<RatioGoal>& goals) const;

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace enumbench
