#pragma once

#include <cstddef>
#include <vector>

namespace sift {

/// The centre line and control limits of a Shewhart chart of individual values: mean the arithmetic
/// mean, sigma the sample standard deviation sqrt(sum (x - mean)^2 / (n - 1)), the limits
/// mean -+ 3 sigma. One value gives sigma 0 (both limits on the mean); none gives count 0 and zeros.
/// outside lists the indices of the values strictly beyond a limit.
struct ControlLimits {
    std::size_t count = 0;
    double mean = 0;
    double sigma = 0;
    double lower = 0;
    double upper = 0;
    std::vector<std::size_t> outside;
};

ControlLimits controlLimits(const std::vector<double>& values);

} // namespace sift
