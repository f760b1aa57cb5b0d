/*
 * Builds the hand-off text for the histogram program: each data row's values in whole pixels,
 * separated by blanks, with each row ended by CR LF.
 */
#include "output/handoff.h"

#include <stdexcept>

namespace sift {

std::string handOffContent(
    const ResultsTable& table, bool unitsArePixels, const MillimetreScale& scale, char separator, Progress* progress)
{
    if (!hasMeasurements(table))
        throw std::invalid_argument("the table holds no measurements to hand on");
    NullProgress none;
    Progress& report = progress ? *progress : none;
    // In pixel units no factors are needed; otherwise there is one factor per column, indexed by
    // column number.
    const std::vector<ConversionFactor> factors
        = unitsArePixels ? std::vector<ConversionFactor>() : columnFactors(table.columnCount(), scale);
    // End calls end() on leaving, so progress is closed even when a cell conversion throws partway
    // through.
    struct End {
        Progress& p;
        ~End() { p.end(); }
    };
    report.begin(table.rowCount());
    End end { report };
    std::string out;
    // Row 0 holds the titles and column 0 the particle number, so both are left out of the file.
    for (int r = 1; r < table.rowCount(); ++r) {
        for (int c = 1; c < table.columnCount(); ++c) {
            out += unitsArePixels ? table.cell(c, r)
                                  : cellToPixels(table, c, r, factors[std::size_t(c)].factor, separator);
            // Every value, the last of a row included, is followed by a blank before the line end.
            out += ' ';
        }
        out += "\r\n";
        report.step(r);
    }
    return out;
}

} // namespace sift
