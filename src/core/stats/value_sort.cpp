/*
 * Sorts value lists ascending. Large lists of whole numbers in a compact range go through a
 * counting sort, and everything else through std::sort.
 */
#include "stats/value_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sift {

namespace {

// Smaller lists go straight to std::sort and skip the qualifying scan.
constexpr std::size_t kCountingThreshold = 4096;

/// Counting sort for whole numbers between lo and hi; false when the values do not qualify.
bool countingSort(std::vector<double>& values)
{
    double lo = values[0];
    double hi = values[0];
    for (double v : values) {
        // Fractions, NaN and magnitudes from 9e15 up do not qualify; below that bound every whole
        // number converts to an index exactly.
        if (v != std::trunc(v) || !(std::fabs(v) < 9e15))
            return false;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double span = hi - lo + 1;
    // The span may not outgrow the data much: 10 000 values allow a span of up to 105 536.
    if (span > double(values.size()) * 4 + 65536)
        return false;
    std::vector<std::uint32_t> counts(std::size_t(span), 0);
    for (double v : values)
        ++counts[std::size_t(v - lo)];
    std::size_t out = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double v = lo + double(i);
        for (std::uint32_t c = counts[i]; c > 0; --c)
            values[out++] = v;
    }
    return true;
}

} // namespace

void sortValues(std::vector<double>& values)
{
    if (values.size() >= kCountingThreshold && countingSort(values))
        return;
    std::sort(values.begin(), values.end());
}

void sortValueLists(ValueLists& lists)
{
    for (auto& list : lists)
        sortValues(list);
}

} // namespace sift
