#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sift {

/// The ISO 3310-1 R20/3 apertures from 45 um to 2 mm, in micrometres.
inline const std::vector<double> kDefaultSieveAperturesUm
    = { 45, 63, 90, 125, 180, 250, 355, 500, 710, 1000, 1400, 2000 };

/// One sieve of the table: the share (0..1) of the particles that pass it, by number and by volume.
struct SievePassing {
    double apertureUm = 0;
    double passingQ0 = 0;
    double passingQ3 = 0;
};

/// The sieve-equivalent table of a set of particles. widthsUm[i] is particle i's least width (the
/// smallest Feret diameter, or the width column of a results table) and lengthsUm[i] its largest
/// Feret diameter (or length), both in micrometres. A particle passes a sieve when its width is at
/// most the aperture (a square mesh lets through what fits across its side). Its volume is the
/// ellipsoid with axes length x width x width, pi/6 L W^2; a length below the width counts as the
/// width (an ellipsoid's long axis is its longest). passingQ0 is the number of passing particles
/// over all of them, passingQ3 their volume over the whole volume (0 when every volume is 0).
/// apertures are taken in the order given. Throws std::invalid_argument when the two lists differ
/// in length; an empty set gives shares of 0.
std::vector<SievePassing> sieveTable(
    const std::vector<double>& widthsUm, const std::vector<double>& lengthsUm, const std::vector<double>& aperturesUm);

/// Parses a list of apertures in micrometres: numbers separated by commas, semicolons or blanks (the
/// comma separates, so fractions take a point: "22.5, 45"). The result is
/// sorted ascending without repeats. Nothing when the text holds no number, something other than a
/// number, or a value that is not above 0 or is above 100 000 um.
std::optional<std::vector<double>> parseSieveList(const std::string& text);

/// The apertures as parseSieveList reads them back: "45, 63, 90".
std::string sieveListText(const std::vector<double>& aperturesUm);

} // namespace sift
