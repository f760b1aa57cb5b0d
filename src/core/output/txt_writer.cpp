#include "output/txt_writer.h"

#include "output/cp1251.h"

#include <string>

namespace sift {

void writeTxt(std::ostream& out, const ResultsTable& table, const ExportOptions& options, Progress& progress)
{
    std::string line;
    for (int r = 1; r < table.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < table.columnCount(); ++c) {
            line += toCp1251(exportCell(table.cell(c, r), options));
            line += '\t';
        }
        line += "\r\n";
        out << line;
        progress.step(r);
    }
}

} // namespace sift
