/*
 * Turns doubles into display text. roundTo scales by 10^decimals, rounds with nearbyint and scales
 * back. In the default rounding mode nearbyint sends halves to even. formatGeneral builds the
 * general format by hand from a fifteen-digit scientific rendering and picks fixed or exponent
 * notation from its decimal exponent.
 */
#include "stats/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sift {

double roundTo(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // When v times 10^decimals overflows, v comes back unrounded; for example 1e300 with 10
    // decimals.
    if (!std::isfinite(scaled))
        return v;
    return std::nearbyint(scaled) / scale;
}

std::string formatGeneral(double v, char separator)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    if (v == 0)
        return "0";

    // Fifteen significant digits: d.dddddddddddddde±x.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(v));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    // p stops at the 'e', so the exponent is read from the character after it.
    // 1.23450000000000e+02 gives the digits 123450000000000 and exponent 2, and dropping trailing
    // zeros leaves 12345.
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = v < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += separator;
        out += std::string(std::size_t(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // Exponent 2 puts three digits before the separator, so 12345 reads 123.45. The single digit
    // 15 with exponent 2 is padded to 150.
    const std::size_t whole = std::size_t(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out += std::string(whole - digits.size(), '0');
    } else {
        out += digits.substr(0, whole);
        out += separator;
        out += digits.substr(whole);
    }
    return out;
}

} // namespace sift
