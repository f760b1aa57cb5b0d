/*
 * Builds comparison files: a header line giving the resolution and the record width, followed by
 * the same records a results file holds.
 */
#include "output/comparison_writer.h"

#include "output/units.h"

#include <stdexcept>

namespace sift {

std::string comparisonFileHeader(int dpi, int valuesPerRecord)
{
    if (dpi < 1 || dpi > 32767)
        throw std::invalid_argument("comparison file: resolution " + std::to_string(dpi) + " out of range");
    if (valuesPerRecord != 4 && valuesPerRecord != 5)
        throw std::invalid_argument("comparison file: " + std::to_string(valuesPerRecord) + " values per record");
    return std::to_string(dpi) + ' ' + std::to_string(valuesPerRecord) + "\r\n";
}

std::string comparisonFileContent(const ResultsTable& table, const ResultsFileOptions& options, int dpi)
{
    if (!hasMeasurements(table))
        throw std::invalid_argument("comparison file: the table holds no particle measurements");
    // Column 0 is not a value, so a table of 5 columns at 600 dpi gets the header "600 4\r\n".
    return comparisonFileHeader(dpi, table.columnCount() - 1) + resultsFileContent(table, options);
}

} // namespace sift
