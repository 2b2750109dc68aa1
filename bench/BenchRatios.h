#pragma once

#include <string>
#include <vector>

// A comparison printed after the run: the time of one benchmark over
// another's, against the most it may reach.
struct BenchRatio {
    std::string Numerator;
    std::string Denominator;
    double Limit;
    // When set, each side less its base: (Numerator - NumeratorBase) over
    // (Denominator - DenominatorBase), in the time the benchmarks report
    // themselves (a child process's CPU time, say).
    std::string NumeratorBase{};
    std::string DenominatorBase{};
};

inline std::vector<BenchRatio>& BenchRatios()
{
    static std::vector<BenchRatio> ratios;
    return ratios;
}

// For use at namespace scope: static const bool x = AddBenchRatio(...);
inline bool AddBenchRatio(std::string numerator, std::string denominator, double limit)
{
    BenchRatios().push_back({std::move(numerator), std::move(denominator), limit});
    return true;
}

// The ratio of two differences, for costs a common part (a key derivation, a
// process start) would hide.
inline bool AddBenchRatioOfDifferences(std::string numerator, std::string numeratorBase,
                                       std::string denominator, std::string denominatorBase,
                                       double limit)
{
    BenchRatios().push_back({std::move(numerator), std::move(denominator), limit,
                             std::move(numeratorBase), std::move(denominatorBase)});
    return true;
}
