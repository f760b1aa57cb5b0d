#pragma once

#include "imaging/picture.h"
#include "output/results_table.h"

#include <string>

namespace cli {

/// The data rows of a particle table as CSV: a header line, then one line per row with the first
/// columns cells (number, length, width, area, perimeter and, for six columns, the light area).
std::string particleCsv(const sift::ResultsTable& table, const std::string& header, int columns);

/// Writes the results file of table to path, as "Сохранить как..." writes it; throws on failure.
void writeResultsFile(const sift::ResultsTable& table, const std::string& path);

/// Saves picture as DIR/name (BMP), creating DIR when missing.
void savePictureIn(const sift::Picture& picture, const std::string& dir, const std::string& name);

/// Loads IN for an analysis of colour pictures: 24 bits as it is, 4 and 8 bits converted to 24 bits;
/// an empty picture or another depth is a UsageError with emptyMessage or "Изображение должно быть
/// цветное.".
sift::Picture loadColourPicture(const std::string& in, const std::string& emptyMessage);

} // namespace cli
