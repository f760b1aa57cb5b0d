/*
 * Loads a file of per-particle measures into named columns of numbers, where values[c] holds the
 * column named names[c]. readMeasureColumns reads the whole file and looks at its first non-blank
 * character. A letter sends the text to readCsv, which takes the first line as comma-separated
 * column names and each later non-empty line as one number per name. Anything else goes through
 * readResultsText and comes back as the four columns length, width, area and perimeter. Failures
 * are thrown as std::runtime_error.
 */
#include "output/measure_columns.h"

#include "output/results_reader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace sift {

namespace {

bool parseNumber(std::string_view text, double& out)
{
    // Trailing CR and blanks are stripped so that a field before a CRLF line end still parses;
    // leading blanks are kept, and from_chars then fails on them.
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole field must be consumed and the value finite: "1.5x" stops early and fails, and
    // "inf" or "nan", which from_chars accepts, are refused.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

MeasureColumns readCsv(const std::string& path, const std::string& text)
{
    MeasureColumns columns;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Splits the header at every comma: "a,,b" gives three names, the middle one empty, and an
    // empty header line still gives one column with an empty name.
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        columns.names.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    columns.values.resize(columns.names.size());
    // number counts physical lines from 2, skipped blank lines included, so that messages name the
    // file's own line.
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty() || line == "\r")
            continue;
        std::size_t start = 0;
        for (std::size_t c = 0; c < columns.names.size(); ++c) {
            const std::size_t comma = line.find(',', start);
            // Every field but the last must be followed by a comma, and the last must not be: with
            // names a,b the line "1" fails at c = 0 and "1,2,3" fails at c = 1.
            if ((comma == std::string::npos) != (c + 1 == columns.names.size()))
                throw std::runtime_error(
                    path + ", строка " + std::to_string(number) + ": число полей не совпадает с заголовком");
            double v;
            // For the last field comma is npos, and substr clamps the length, so the field runs to
            // the end of the line.
            if (!parseNumber(std::string_view(line).substr(start, comma - start), v))
                throw std::runtime_error(path + ", строка " + std::to_string(number) + ": поле не является числом");
            // Sizes, areas and ratios are never below zero, as in a results file.
            if (v < 0)
                throw std::runtime_error(path + ", строка " + std::to_string(number) + ": отрицательное значение");
            columns.values[c].push_back(v);
            start = comma + 1;
        }
    }
    return columns;
}

} // namespace

const std::vector<double>* MeasureColumns::find(const std::string& name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return &values[i];
    return nullptr;
}

MeasureColumns readMeasureColumns(const std::string& path)
{
    std::string text;
    std::string error;
    if (!readWholeFile(path, text, error))
        throw std::runtime_error(error);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // The cast keeps isalpha from seeing a negative char, which is undefined behaviour.
    if (first != std::string::npos && std::isalpha(static_cast<unsigned char>(text[first])))
        return readCsv(path, text);
    HistogramData data;
    // false replaces whatever data held instead of appending to it.
    const ReadResult read = readResultsText(text, data, false);
    if (!read.ok)
        throw std::runtime_error(read.error);
    MeasureColumns columns;
    columns.names = { "length", "width", "area", "perimeter" };
    // Only the first four lists are moved; any fifth list is not taken.
    for (int i = 0; i < 4; ++i)
        columns.values.push_back(std::move(data.values[std::size_t(i)]));
    return columns;
}

} // namespace sift
