#include "output/csv_writer.h"

#include "output/units.h"

namespace sift {

namespace {

void appendField(std::string& line, const std::string& text, char separator)
{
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

std::string csvColumnTitle(const ResultsTable& table, int column, const ExportOptions& options)
{
    const std::string& title = table.cell(column, 0);
    if (column == 0 || title.empty() || table.isBranTable())
        return title;
    if (options.unitsArePixels)
        return title + ", пкс";
    return title + (isAreaColumn(column) ? ", кв.мм" : ", мм");
}

void writeCsv(std::ostream& out, const ResultsTable& table, const ExportOptions& options, Progress& progress)
{
    const char separator = csvFieldSeparator(options);
    std::string line = "\xEF\xBB\xBF";
    for (int c = 0; c < table.columnCount(); ++c) {
        if (c > 0)
            line += separator;
        appendField(line, csvColumnTitle(table, c, options), separator);
    }
    line += "\r\n";
    out << line;
    for (int r = 1; r < table.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                line += separator;
            appendField(line, exportCell(table.cell(c, r), options), separator);
        }
        line += "\r\n";
        out << line;
        progress.step(r);
    }
}

} // namespace sift
