#include "output/rtf_writer.h"

#include "output/cp1251.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace sift {

namespace {

const char kRowStart[] = "\\trowd\\trgaph108\\trrh260\\trleft0";

// A backslash or brace in a cell (a file name of the bran table may hold them) would otherwise
// be read as RTF control text and break the table.
std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '\\' || ch == '{' || ch == '}')
            out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

long rtfCellEdge(int column, int ppi)
{
    if (ppi <= 0)
        throw std::invalid_argument("screen pixels per inch must be positive");
    return long(std::nearbyint(double(column + 1) * 100.0 * 1400.0 / double(ppi)));
}

void writeRtf(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress)
{
    const int columns = rows.columnCount();
    std::string cellDefinitions;
    for (int c = 0; c < columns; ++c)
        cellDefinitions += "\\clvertalc"
                           "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                           " \\clcbpat4"
                           "\\cltxlrtb\\cellx"
            + std::to_string(rtfCellEdge(c, options.screenPpi));

    out << "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\r\n"
           "{\\fonttbl{\\f0\\fswiss\\fcharset204 MS Sans Serif;}{\\f1\\fswiss\\fcharset204 MS Sans Serif;}"
           "{\\f2\\fswiss\\fcharset204 MS Sans Serif;}}"
           "\\par \\pard\\plain\\cgrid\r\n"
        << kRowStart;
    // The title row, then the data rows, each with its cells as they stand.
    std::vector<std::string> cells(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        cells[std::size_t(c)] = rows.title(c);
    std::string line;
    long r = 0;
    do {
        line = kRowStart;
        line += cellDefinitions;
        line += "\\pard\\ri-123\\nowidctlpar\\widctlpar\\intbl\\adjustright";
        line += " {\\f2\\fs16\\cf2\\cgrid0 ";
        for (const std::string& cell : cells)
            line += toCp1251(escaped(cell)) + "\\cell ";
        line += "}\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}\r\n";
        out << line;
        progress.step(r++);
    } while (rows.nextRow(cells));
    out << "\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n}}";
}

} // namespace sift
