#pragma once

#include "base/progress.h"
#include "output/results_table.h"
#include "output/units.h"

#include <string>

namespace sift {

/// The bytes of the hand-off file data.tmp for the histogram program: the results file layout in
/// whole pixels, whatever unit the table holds (a millimetre table is converted back with the
/// factors of `scale`, the scale it was taken to millimetres with; `separator` is the decimal
/// separator of its cells). progress, when given, gets begin(row count), every data row index
/// and end(). Throws std::invalid_argument for a table without measurements or a bran
/// evaluation table (see hasMeasurements) and UnitsError for a cell that is not a number.
std::string handOffContent(const ResultsTable& table, bool unitsArePixels, const MillimetreScale& scale, char separator,
    Progress* progress = nullptr);

/// The file name of the hand-off file, placed in the folder of the siftlab executable.
inline constexpr const char* kHandOffFileName = "data.tmp";

} // namespace sift
