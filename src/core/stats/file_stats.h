#pragma once

#include "output/results_reader.h"

#include <array>
#include <cstddef>
#include <vector>

namespace sift {

/// Maximum, minimum and mean of one value list as the file statistics window shows them.
struct ListSummary {
    bool present = false; // the list holds values
    double maximum = 0;
    double minimum = 0;
    double truncatedMean = 0; // arithmetic mean truncated toward zero
};

/// The summaries of the five value lists and the number of records.
struct FileStats {
    std::array<ListSummary, kValueListCount> lists;
    std::size_t records = 0;
};

/// Summarizes one list (order does not matter).
ListSummary summarizeList(const std::vector<double>& values);

/// Summarizes the lists in use (4, or 5 when valuesPerRecord is 5).
FileStats computeFileStats(const ValueLists& values, int valuesPerRecord);

} // namespace sift
