#pragma once

#include "output/results_reader.h"

#include <vector>

namespace sift {

/// Sorts values ascending in place. Whole numbers within a compact range (what pixel files hold)
/// are sorted by counting; everything else by comparison.
void sortValues(std::vector<double>& values);

/// Sorts each of the lists ascending in place.
void sortValueLists(ValueLists& lists);

} // namespace sift
