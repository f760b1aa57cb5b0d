/*
 * Summarizes each value list by its maximum, minimum and truncated mean, and takes the record
 * count from the first list.
 */
#include "stats/file_stats.h"

#include <algorithm>
#include <cmath>

namespace sift {

ListSummary summarizeList(const std::vector<double>& values)
{
    ListSummary out;
    if (values.empty())
        return out;
    out.present = true;
    double lo = values[0];
    double hi = values[0];
    double sum = 0;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    out.maximum = hi;
    out.minimum = lo;
    // Truncation is toward zero: a mean of -2.7 gives -2.
    out.truncatedMean = std::trunc(sum / double(values.size()));
    return out;
}

FileStats computeFileStats(const ValueLists& values, int valuesPerRecord)
{
    FileStats out;
    out.records = values[0].size();
    // Lists at or past valuesPerRecord keep present false; the min keeps k inside the array.
    for (int k = 0; k < std::min(valuesPerRecord, kValueListCount); ++k)
        out.lists[std::size_t(k)] = summarizeList(values[std::size_t(k)]);
    return out;
}

} // namespace sift
