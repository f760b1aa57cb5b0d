#include "output/dif_writer.h"

#include "output/cp1251.h"

#include <string>
#include <vector>

namespace sift {

namespace {

/// A DIF string value: in double quotes, a quote inside doubled. Readers (LibreOffice Calc among
/// them) refuse a file whose title or string values stand without quotes.
std::string difString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

void writeDif(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress)
{
    out << "TABLE\r\n0,1\r\n\"SIFTLAB\"\r\n"
        << "VECTORS\r\n0," << rows.columnCount() << "\r\n\"\"\r\n"
        << "TUPLES\r\n0," << rows.dataRowCount() << "\r\n\"\"\r\n"
        << "DATA\r\n0,0\r\n\"\"\r\n";
    std::string line;
    std::vector<std::string> cells;
    for (long r = 1; rows.nextRow(cells); ++r) {
        line = "-1,0\r\nBOT\r\n";
        for (const std::string& cell : cells)
            line += "1,0\r\n" + difString(toCp1251(exportCell(cell, options))) + "\r\n";
        out << line;
        progress.step(r);
    }
    out << "-1,0\r\nEOD\r\n";
}

} // namespace sift
