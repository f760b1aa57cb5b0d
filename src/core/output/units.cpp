#include "output/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sift {

namespace {

// The places loop ends long before this for every resolution up to 32767 dpi (the area factor
// at 32767 dpi needs 6 places); the bound only keeps a broken caller from looping forever.
constexpr int kMaxPlaces = 30;

std::string quoted(const std::string& text)
{
    return "«" + text + "»";
}

std::string cellName(int col, long row)
{
    return unitsCellName(col, row);
}

// Whole number in decimal: optional sign, at least one digit, nothing else.
bool parseInteger(const std::string& text, long long& value)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Decimal number with `separator`: [sign] digits [sep digits] [e [sign] digits], at least one
// digit in the mantissa. Rewritten with a point for from_chars.
bool parseDecimal(const std::string& text, char separator, double& value)
{
    std::string plain;
    std::size_t i = 0;
    auto digits = [&]() {
        std::size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            plain += text[i++];
            ++n;
        }
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == separator) {
        plain += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        if (digits() == 0)
            return false;
    }
    if (i != text.size())
        return false;
    if (plain[0] == '+')
        plain.erase(0, 1);
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return result.ec == std::errc() && result.ptr == plain.data() + plain.size() && std::isfinite(value);
}

// printf and strtod follow LC_NUMERIC, which the GUI toolkit sets from the environment; the
// charconv functions always use the point.
std::string printed(std::chars_format format, int precision, double value)
{
    char buffer[1200]; // enough for any finite double in fixed notation with up to 800 decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc())
        throw UnitsError("значение вне допустимых пределов");
    return std::string(buffer, result.ptr);
}

void requireMeasurements(const ResultsTable& table)
{
    if (!hasMeasurements(table))
        throw std::invalid_argument("the table holds no measurements to convert");
}

// Converts the value columns of a copy cell by cell and swaps it in only when every cell
// converted, so a bad cell leaves the table untouched.
template <typename CellConversion>
int convertColumns(ResultsTable& table, const MillimetreScale& scale, CellConversion convert)
{
    requireMeasurements(table);
    ResultsTable converted = table;
    int places = scale.places;
    for (int c = 1; c < table.columnCount(); ++c) {
        const ConversionFactor f = conversionFactor(c, scale.places, scale.dpi);
        places = f.places;
        for (int r = 1; r < table.rowCount(); ++r) {
            try {
                converted.setCell(c, r, convert(table.cell(c, r), f.factor));
            } catch (const UnitsError& e) {
                throw UnitsError(cellName(c, r) + e.what());
            }
        }
    }
    table = std::move(converted);
    return places;
}

} // namespace

bool isAreaColumn(int column)
{
    return column == 3 || column == 5;
}

double roundToPlaces(double x, int places)
{
    const double step = std::pow(10.0, -places);
    return std::nearbyint(x / step) * step;
}

ConversionFactor conversionFactor(int column, int places, int dpi)
{
    if (dpi < 1 || dpi > 32767)
        throw std::invalid_argument("resolution out of range: " + std::to_string(dpi));
    if (places < 0)
        throw std::invalid_argument("negative decimal places");
    double base = 25.4 / dpi;
    if (isAreaColumn(column))
        base *= base;
    while (roundToPlaces(base, places) <= 0) {
        if (++places > kMaxPlaces)
            throw std::invalid_argument("conversion factor rounds to zero");
    }
    return { roundToPlaces(base, places), places };
}

std::string formatMillimetres(double value, char separator)
{
    if (!std::isfinite(value))
        throw UnitsError("значение вне допустимых пределов");
    value += 0.0; // -0 prints as 0
    // The exponent after rounding to 15 significant digits decides how many decimals keep 15.
    const std::string scientific = printed(std::chars_format::scientific, 14, value);
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    std::string text = printed(std::chars_format::fixed, exponent < 14 ? 14 - exponent : 0, value);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t end = text.find_last_not_of('0');
        if (end == point)
            --end;
        text.erase(end + 1);
        if (end > point)
            text[point] = separator;
    }
    return text == "-0" ? "0" : text;
}

std::string unitsCellName(int col, long row)
{
    return "Строка " + std::to_string(row) + ", столбец " + std::to_string(col) + ": ";
}

std::string pixelsToMillimetres(const std::string& cell, double factor, char separator)
{
    long long pixels = 0;
    if (!parseInteger(cell, pixels))
        throw UnitsError(quoted(cell) + " не является целым числом.");
    return formatMillimetres(double(pixels) * factor, separator);
}

std::string toPixels(const std::string& cell, double factor, char separator)
{
    double value = 0;
    if (!parseDecimal(cell, separator, value))
        throw UnitsError(quoted(cell) + " не является числом.");
    const double pixels = std::nearbyint(value / factor) + 0.0;
    if (!std::isfinite(pixels) || std::fabs(pixels) > 9.0e15)
        throw UnitsError(quoted(cell) + ": значение вне допустимых пределов.");
    return printed(std::chars_format::fixed, 0, pixels);
}

std::vector<ConversionFactor> columnFactors(int columnCount, const MillimetreScale& scale)
{
    std::vector<ConversionFactor> factors(std::size_t(std::max(columnCount, 0)));
    for (int c = 1; c < columnCount; ++c)
        factors[std::size_t(c)] = conversionFactor(c, scale.places, scale.dpi);
    return factors;
}

std::string cellToPixels(const ResultsTable& table, int col, int row, double factor, char separator)
{
    try {
        return toPixels(table.cell(col, row), factor, separator);
    } catch (const UnitsError& e) {
        throw UnitsError(cellName(col, row) + e.what());
    }
}

bool hasMeasurements(const ResultsTable& table)
{
    return table.hasData() && !table.isBranTable();
}

int convertToMillimetres(ResultsTable& table, const MillimetreScale& scale, char separator)
{
    return convertColumns(table, scale,
        [separator](const std::string& cell, double factor) { return pixelsToMillimetres(cell, factor, separator); });
}

int convertToPixels(ResultsTable& table, const MillimetreScale& scale, char separator)
{
    return convertColumns(table, scale,
        [separator](const std::string& cell, double factor) { return toPixels(cell, factor, separator); });
}

} // namespace sift
