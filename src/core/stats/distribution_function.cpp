/*
 * Turns a chart's class counts into densities per pixel with limits of plus and minus two √c.
 */
#include "stats/distribution_function.h"

#include <cmath>

namespace sift {

std::vector<DensityPoint> distributionFunction(const std::vector<std::int64_t>& classCounts, std::size_t n, double step)
{
    std::vector<DensityPoint> out;
    if (n == 0 || !(step > 0))
        return out;
    const double scale = double(n) * step;
    out.reserve(classCounts.size());
    int j = 0;
    for (std::int64_t c : classCounts) {
        const double count = double(c);
        const double spread = 2 * std::sqrt(count);
        // Example: c = 16, n = 100, h = 2 give density 0.08 with limits 0.12 and 0.04. Classes are
        // numbered from 1.
        out.push_back({ ++j, count / scale, (count + spread) / scale, (count - spread) / scale });
    }
    return out;
}

} // namespace sift
