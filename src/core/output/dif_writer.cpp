#include "output/dif_writer.h"

#include "output/cp1251.h"

#include <string>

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

void writeDif(std::ostream& out, const ResultsTable& table, const ExportOptions& options, Progress& progress)
{
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    out << "TABLE\r\n0,1\r\n\"SIFTLAB\"\r\n"
        << "VECTORS\r\n0," << columns << "\r\n\"\"\r\n"
        << "TUPLES\r\n0," << rows - 1 << "\r\n\"\"\r\n"
        << "DATA\r\n0,0\r\n\"\"\r\n";
    std::string line;
    for (int r = 1; r < rows; ++r) {
        line = "-1,0\r\nBOT\r\n";
        for (int c = 0; c < columns; ++c)
            line += "1,0\r\n" + difString(toCp1251(exportCell(table.cell(c, r), options))) + "\r\n";
        out << line;
        progress.step(r);
    }
    out << "-1,0\r\nEOD\r\n";
}

} // namespace sift
