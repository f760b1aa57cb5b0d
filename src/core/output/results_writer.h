#pragma once

#include "output/results_table.h"
#include "output/units.h"

#include <string>

namespace sift {

/// How the results file is to be written.
struct ResultsFileOptions {
    bool unitsArePixels = true; // UnitsArePixels: the table holds whole pixels
    bool convertToPixels = false; // for a millimetre table: write whole pixels (the answer Yes)
    MillimetreScale scale; // how the table was taken to millimetres
    char separator = ','; // the decimal separator of the millimetre cells
};

/// The bytes of the results file of a table. A single-picture table gives one line per data row
/// with the cells of columns 1 onwards, each followed by a blank, and CR LF; a millimetre table
/// with convertToPixels set is written in whole pixels with the factors of options.scale. A bran
/// evaluation table is written with all its columns, the file name included, never converted.
/// Cells are written in Windows-1251. Throws UnitsError (naming the cell) when a millimetre
/// cell is not a number; nothing is produced then.
std::string resultsFileContent(const ResultsTable& table, const ResultsFileOptions& options);

} // namespace sift
