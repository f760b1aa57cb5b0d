#include "stats/control_chart.h"

#include <cmath>

namespace sift {

ControlLimits controlLimits(const std::vector<double>& values)
{
    ControlLimits c;
    c.count = values.size();
    if (values.empty())
        return c;
    double sum = 0;
    for (const double v : values)
        sum += v;
    c.mean = sum / double(values.size());
    // Two passes: the deviations from the mean, not sum x^2 - n mean^2, which loses the digits of
    // values close together (x50 of one sample drifts by a few micrometres around a millimetre).
    double squares = 0;
    for (const double v : values)
        squares += (v - c.mean) * (v - c.mean);
    c.sigma = values.size() > 1 ? std::sqrt(squares / double(values.size() - 1)) : 0.0;
    c.lower = c.mean - 3 * c.sigma;
    c.upper = c.mean + 3 * c.sigma;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] < c.lower || values[i] > c.upper)
            c.outside.push_back(i);
    return c;
}

} // namespace sift
