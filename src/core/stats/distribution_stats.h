#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sift {

/// The distribution statistics of a chart's data, in pixels.
struct DistributionStats {
    std::size_t count = 0;
    double maximum = 0;
    double minimum = 0;
    double mean = 0; // m
    double variance = 0; // M2, divisor n
    double deviation = 0; // s, divisor n − 1
    double moment3 = 0; // M3
    double moment4 = 0; // M4
    double median = 0; // Me
    double mode = 0; // Mo = (Me − m)·3 + m
    double asymmetry = 0; // As = M3 / M2^1.5
    double excess = 0; // Ex = M4 / M2², no 3 subtracted
};

/// Computes the statistics of sorted (ascending, not empty) values. Central moments are summed
/// around the mean. With one value the deviation and what divides by it are NaN.
DistributionStats computeDistributionStats(const std::vector<double>& sorted);

/// The eighteen lines of the statistics list window for sorted values, unit factor f and K
/// decimals, numbers in the general format with the given decimal separator.
std::vector<std::string> statisticsLines(
    const std::vector<double>& sorted, double factor, int decimals, char decimalSeparator = '.');

} // namespace sift
