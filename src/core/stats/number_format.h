#pragma once

#include <string>

namespace sift {

/// v rounded to decimals places, halves to even (decimals may be 0).
double roundTo(double v, int decimals);

/// v in the general number format: up to 15 significant digits, trailing zeros dropped, fixed
/// notation for 1e-5 <= |v| < 1e15 and "1.5E-6" style otherwise; zero (either sign) is "0", and
/// the undefined values read "NAN", "INF", "-INF". separator stands for the decimal point.
std::string formatGeneral(double v, char separator = '.');

} // namespace sift
