#pragma once

#include <string>
#include <vector>

// A comparison printed after the run: the time of one benchmark over
// another's, against the most it may reach.
struct BenchRatio {
    std::string Numerator;
    std::string Denominator;
    double Limit;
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
