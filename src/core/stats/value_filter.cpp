/*
 * Trims a sorted value list to bounds given in display units, and steps the bound fields up or
 * down. filterValues finds the kept range with two binary searches and erases only when something
 * remains. The step helpers return nothing when the next value would leave the allowed range.
 */
#include "stats/value_filter.h"

#include <algorithm>
#include <cmath>

namespace sift {

FilterOutcome filterValues(std::vector<double>& sorted, double newMinimum, double newMaximum, double factor)
{
    if (sorted.empty() || !(factor > 0))
        return FilterOutcome::Unchanged;
    // Bounds are divided by the factor and truncated toward zero: 2.7 with factor 0.5 gives 5.
    const double lo = std::trunc(newMinimum / factor);
    const double hi = std::trunc(newMaximum / factor);
    auto first = sorted.begin();
    auto last = sorted.end();
    if (lo > sorted.front())
        first = std::upper_bound(first, last, lo);
    if (first != last && sorted.back() > hi)
        last = std::lower_bound(first, last, hi);
    if (first == sorted.begin() && last == sorted.end())
        return FilterOutcome::Unchanged;
    if (first == last)
        return FilterOutcome::WouldEmpty;
    // The tail goes first; first lies before last, so it stays valid for erasing the head.
    sorted.erase(last, sorted.end());
    sorted.erase(sorted.begin(), first);
    return FilterOutcome::Filtered;
}

std::optional<double> stepNewMaximum(double shown, double step, double upperLimit, bool up)
{
    const double next = up ? shown + step : shown - step;
    if (next < upperLimit)
        return next;
    return std::nullopt;
}

std::optional<double> stepNewMinimum(double shown, double step, double lowerLimit, bool up)
{
    const double next = up ? shown + step : shown - step;
    if (next > lowerLimit)
        return next;
    return std::nullopt;
}

} // namespace sift
