#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// One class of the distribution-function window: its number and density with the limits.
struct DensityPoint {
    int interval = 0; // 1 … number of classes
    double density = 0; // c / (n·h)
    double upper = 0; // (c + 2·√c) / (n·h)
    double lower = 0; // (c − 2·√c) / (n·h), may be negative
};

/// Density per pixel of each class with its confidence limits, from a chart's class counts,
/// its number of values n and its class step h in pixels. Empty when n or h is 0.
std::vector<DensityPoint> distributionFunction(
    const std::vector<std::int64_t>& classCounts, std::size_t n, double step);

} // namespace sift
