#pragma once

#include <string>

namespace sift {

/// The export formats in the order of the export window's format list.
enum class ExportFormat { Dif = 0, Rtf = 1, Txt = 2, Prn = 3, Csv = 4 };

/// What an export needs besides the table.
struct ExportOptions {
    bool unitsArePixels = true; // UnitsArePixels: the cells hold whole pixels
    bool decimalComma = true; // RBRus: millimetre values get a comma, else a point
    int screenPpi = 96; // the screen's pixels per inch (RTF cell edges)
};

/// CONV: the cell as an export writes it. Pixel cells pass unchanged; in a millimetre table the
/// first '.' becomes ',' with decimalComma, otherwise the first ',' becomes '.'.
std::string exportCell(const std::string& cell, const ExportOptions& options);

} // namespace sift
