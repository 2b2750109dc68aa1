// Runs the benchmarks, then prints the ratios registered between them, all
// measured in this one run. Ratios use CPU time: the machines they run on are
// shared, and waiting for a core is not the program's cost.
#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdio>
#include <map>

namespace {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            // With repetitions, the fastest: the one least disturbed by other work.
            const std::string name = run.run_name.str();
            const double time = run.GetAdjustedCPUTime();
            const auto known = Times.find(name);
            if (known == Times.end() || time < known->second) {
                Times[name] = time;
            }
            const double own = run.GetAdjustedRealTime();
            const auto knownOwn = OwnTimes.find(name);
            if (knownOwn == OwnTimes.end() || own < knownOwn->second) {
                OwnTimes[name] = own;
            }
        }
    }
    std::map<std::string, double> Times;
    std::map<std::string, double> OwnTimes;  // real, or manual where a benchmark sets it
};

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const BenchRatio& ratio : BenchRatios()) {
        if (!ratio.NumeratorBase.empty()) {
            const auto& t = reporter.OwnTimes;
            if (t.count(ratio.Numerator) == 0 || t.count(ratio.NumeratorBase) == 0 ||
                t.count(ratio.Denominator) == 0 || t.count(ratio.DenominatorBase) == 0) {
                continue;
            }
            const double over = t.at(ratio.Denominator) - t.at(ratio.DenominatorBase);
            const double value =
                over > 0 ? (t.at(ratio.Numerator) - t.at(ratio.NumeratorBase)) / over : 0;
            std::printf("(%s - %s) / (%s - %s) = %5.2f (at most %.1f) %s\n",
                        ratio.Numerator.c_str(), ratio.NumeratorBase.c_str(),
                        ratio.Denominator.c_str(), ratio.DenominatorBase.c_str(), value,
                        ratio.Limit, value <= ratio.Limit ? "ok" : "TOO SLOW");
            continue;
        }
        const auto numerator = reporter.Times.find(ratio.Numerator);
        const auto denominator = reporter.Times.find(ratio.Denominator);
        if (numerator == reporter.Times.end() || denominator == reporter.Times.end() ||
            denominator->second <= 0) {
            continue;  // one of them was filtered out
        }
        const double value = numerator->second / denominator->second;
        std::printf("%-40s / %-30s = %5.2f (at most %.1f) %s\n", ratio.Numerator.c_str(),
                    ratio.Denominator.c_str(), value, ratio.Limit,
                    value <= ratio.Limit ? "ok" : "TOO SLOW");
    }
    benchmark::Shutdown();
    return 0;
}
