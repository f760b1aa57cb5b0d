#pragma once

#include "output/results_table.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace sift {

/// A cell that does not hold a number of the kind a unit conversion expects. The message names
/// the cell and is meant for the user.
class UnitsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The factor of one column and the decimal places it was rounded to.
struct ConversionFactor {
    double factor = 0; // millimetres per pixel, or square millimetres per square pixel for areas
    int places = 0; // the places actually used (raised until the rounded factor is positive)
};

/// How a table was taken to millimetres: the resolution and the decimal places the user chose.
/// Every way back to pixels (conversion, saving, hand-off) starts each column from these same
/// places, so it uses exactly the factors of the way there and whole pixels come back unchanged.
struct MillimetreScale {
    int dpi = 600; // ConversionDpi
    int places = 4; // the starting places of the way to millimetres (the units dialog's choice)
};

/// True for the columns that hold areas (3 and 5) and so take the square of the length factor.
bool isAreaColumn(int column);

/// x rounded to the given decimal places as round(x / 10^-places) * 10^-places, halves to even.
double roundToPlaces(double x, int places);

/// The factor of column `column` at `dpi` pixels per inch: 25.4 / dpi (squared for area columns)
/// rounded to `places` decimals, the places raised one by one while the rounded factor is not
/// positive. Throws std::invalid_argument for a resolution outside 1..32767 or negative places.
ConversionFactor conversionFactor(int column, int places, int dpi);

/// Millimetre text of a value: fixed notation, at most 15 significant digits, no trailing
/// zeros, `separator` as the decimal separator ("4,23", "9", "0,0018").
std::string formatMillimetres(double value, char separator);

/// The millimetre text of a cell holding whole pixels, `factor` millimetres per pixel: what
/// convertToMillimetres writes for it. Throws UnitsError (not naming the cell) for a cell that is
/// not a whole number.
std::string pixelsToMillimetres(const std::string& cell, double factor, char separator);

/// How a unit conversion names a cell in its messages: "Строка 3, столбец 2: ".
std::string unitsCellName(int col, long row);

/// A whole pixel value back from millimetre text: round(value / factor), halves to even. The
/// text is a decimal number with `separator` as its decimal separator (optional sign and
/// exponent). Throws UnitsError for anything else.
std::string toPixels(const std::string& cell, double factor, char separator);

/// The factors of columns 0 .. columnCount - 1 for a scale, every column starting from
/// scale.places (entry 0, the particle number, is never used).
std::vector<ConversionFactor> columnFactors(int columnCount, const MillimetreScale& scale);

/// toPixels of cell (col, row); the UnitsError names the cell.
std::string cellToPixels(const ResultsTable& table, int col, int row, double factor, char separator);

/// True when the table can be converted or handed on: it holds data (cell (0, 1) is not empty)
/// and is not a bran evaluation table.
bool hasMeasurements(const ResultsTable& table);

/// Converts every cell of columns 1 onwards, rows 1 onwards, from whole pixels to millimetres
/// written with `separator`. Returns the places of the last column's factor (what the
/// workspace keeps as FractionDigits), or scale.places when there is no value column. All or
/// nothing: on a cell that is not an integer it throws UnitsError and leaves the table as it
/// was. Throws std::invalid_argument for a table without measurements (see hasMeasurements).
int convertToMillimetres(ResultsTable& table, const MillimetreScale& scale, char separator);

/// Converts a millimetre table back to whole pixels with the factors of `scale` (the scale the
/// table was converted with). Same return value, errors and all-or-nothing rule as
/// convertToMillimetres.
int convertToPixels(ResultsTable& table, const MillimetreScale& scale, char separator);

} // namespace sift
