/*
 * Writes the export rows as tab-separated Windows-1251 text, one line per data row.
 */
#include "output/txt_writer.h"

#include "output/cp1251.h"

#include <string>
#include <vector>

namespace sift {

void writeTxt(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress)
{
    std::string line;
    std::vector<std::string> cells;
    // r starts at 1, so progress counts rows from 1.
    for (long r = 1; rows.nextRow(cells); ++r) {
        // The line buffer is reused and each row goes to the stream in one write.
        line.clear();
        for (const std::string& cell : cells) {
            line += toCp1251(exportCell(cell, options));
            line += '\t';
        }
        line += "\r\n";
        out << line;
        progress.step(r);
    }
}

} // namespace sift
