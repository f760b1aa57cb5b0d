/*
 * Builds the results file text from the table row by row, skipping the title row and, for a
 * single-picture table, the number column.
 */
#include "output/results_writer.h"

#include "output/cp1251.h"

namespace sift {

std::string resultsFileContent(const ResultsTable& table, const ResultsFileOptions& options)
{
    const bool bran = table.isBranTable();
    // Factors are computed once per column; a bran table or a table already in pixels is copied as
    // text.
    const bool convert = !bran && !options.unitsArePixels && options.convertToPixels;
    const std::vector<ConversionFactor> factors
        = convert ? columnFactors(table.columnCount(), options.scale) : std::vector<ConversionFactor>();
    std::string out;
    for (int r = 1; r < table.rowCount(); ++r) {
        for (int c = bran ? 0 : 1; c < table.columnCount(); ++c) {
            if (convert)
                out += cellToPixels(table, c, r, factors[std::size_t(c)].factor, options.separator);
            else
                out += toCp1251(table.cell(c, r));
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

} // namespace sift
