#pragma once

#include <vector>

namespace sift {

/// The labelled ticks of a logarithmic axis over [lo, hi] (0 < lo <= hi), ascending:
///  - every value m * 10^k with m in {1, 2, 5} that lies in the range, when there are at least
///    three of them (wide ranges: flour sizes 3.8..28 give 5, 10, 20); past 12 of them only the
///    powers of ten, and past 12 powers of ten every second, third, ... one;
///  - otherwise (a narrow range, as grain lengths 50..65) the multiples of the largest step
///    s = m * 10^k, m in {1, 2, 5}, of which at least three lie in the range (50, 55, 60, 65);
///  - a range too narrow for that (lo == hi, or a step below 1e-12 of hi) gives lo and hi.
/// A value "lies in the range" within a relative 1e-9, so an end that is itself a tick counts.
std::vector<double> logAxisTicks(double lo, double hi);

} // namespace sift
