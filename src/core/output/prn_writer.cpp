#include "output/prn_writer.h"

#include "output/cp1251.h"

#include <string>

namespace sift {

void writePrn(std::ostream& out, const ResultsTable& table, const ExportOptions& options, Progress& progress)
{
    // Widths count characters; after the encoding every character is one byte.
    const std::size_t width = std::size_t(table.longestCell()) + 1;
    std::string line;
    for (int r = 1; r < table.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < table.columnCount(); ++c) {
            const std::string cell = toCp1251(exportCell(table.cell(c, r), options));
            line += cell;
            if (cell.size() < width)
                line.append(width - cell.size(), ' ');
        }
        line += "\r\n";
        out << line;
        progress.step(r);
    }
}

} // namespace sift
