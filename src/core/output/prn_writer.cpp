/*
 * Writes export rows as fixed-width text, with one column width shared by every cell of the table.
 */
#include "output/prn_writer.h"

#include "output/cp1251.h"

#include <string>
#include <vector>

namespace sift {

void writePrn(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress)
{
    // Widths count characters; after the encoding every character is one byte.
    const std::size_t width = std::size_t(rows.longestCell()) + 1;
    std::string line;
    std::vector<std::string> cells;
    for (long r = 1; rows.nextRow(cells); ++r) {
        line.clear();
        for (const std::string& text : cells) {
            const std::string cell = toCp1251(exportCell(text, options));
            line += cell;
            if (cell.size() < width)
                line.append(width - cell.size(), ' ');
        }
        line += "\r\n";
        out << line;
        // r counts the written rows from 1.
        progress.step(r);
    }
}

} // namespace sift
