#pragma once

#include "output/results_table.h"
#include "output/results_writer.h"

#include <string>

namespace sift {

/// The first line of a comparison file: the scan resolution in pixels per inch and the number of
/// values per record, separated by a blank, then CR LF ("600 4\r\n"). The histogram program's
/// "Сравнить..." reads this line before the records. Throws std::invalid_argument for a
/// resolution outside 1..32767 or a value count other than 4 or 5.
std::string comparisonFileHeader(int dpi, int valuesPerRecord);

/// The bytes of a comparison file of a table: comparisonFileHeader(dpi, column count − 1), then
/// exactly the records of resultsFileContent(table, options). Throws std::invalid_argument for a
/// table without measurements or a bran evaluation table (its rows are no particle records), and
/// what resultsFileContent throws.
std::string comparisonFileContent(const ResultsTable& table, const ResultsFileOptions& options, int dpi);

} // namespace sift
