/*
 * Writes CSV exports: the unit-labelled header row, then each data row from ExportRows, with
 * fields quoted only when their text needs it.
 */
#include "output/csv_writer.h"

#include "output/units.h"

#include <vector>

namespace sift {

namespace {

void appendField(std::string& line, const std::string& text, char separator)
{
    // A field is quoted only when it holds the separator, a quote or a line break. For example,
    // with ';' as the separator, say "x" becomes "say ""x""".
    if (text.find_first_of(std::string { separator, '"', '\r', '\n' }) == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

} // namespace

char csvFieldSeparator(const ExportOptions& options)
{
    return options.decimalComma ? ';' : ',';
}

std::string csvColumnTitle(const ExportRows& rows, int column, const ExportOptions& options)
{
    const std::string title = rows.title(column);
    if (column == 0 || title.empty() || rows.isBranTable())
        return title;
    if (options.unitsArePixels)
        return title + ", пкс";
    // Area columns get square millimetres and the other measurement columns get millimetres.
    return title + (isAreaColumn(column) ? ", кв.мм" : ", мм");
}

void writeCsv(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress)
{
    const char separator = csvFieldSeparator(options);
    // The UTF-8 byte order mark comes first so that spreadsheet programs read the Cyrillic titles
    // correctly.
    std::string line = "\xEF\xBB\xBF";
    for (int c = 0; c < rows.columnCount(); ++c) {
        if (c > 0)
            line += separator;
        appendField(line, csvColumnTitle(rows, c, options), separator);
    }
    line += "\r\n";
    out << line;
    std::vector<std::string> cells;
    // r counts data rows from 1, matching the row indices the progress run expects after the title
    // row.
    for (long r = 1; rows.nextRow(cells); ++r) {
        line.clear();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                line += separator;
            appendField(line, exportCell(cells[c], options), separator);
        }
        line += "\r\n";
        out << line;
        progress.step(r);
    }
}

} // namespace sift
