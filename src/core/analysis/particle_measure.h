#pragma once

#include "analysis/length_chord.h"

#include <cstdint>
#include <vector>

namespace sift {

/// What the measurement pass finds for one particle, in whole pixels.
struct ParticleMeasure {
    Point start; ///< P0, where the number is written
    Point chordFrom; ///< P_a
    Point chordTo; ///< P_b
    int64_t length = 0;
    int64_t width = 0;
    int64_t area = 0;
    int64_t perimeter = 0;

    bool operator==(const ParticleMeasure&) const = default;
};

/// Width of a particle across its chord (a, b, d) of the contour P_0 .. P_(N - 1) (the last point
/// repeating P_0): for a point M, h^2 = dA^2 - t^2 with t = (dA^2 + d - dB^2) / (2 sqrt(d)); side one is
/// M = P_(a+1) .. P_(b-2), side two M = P_b .. P_(N-2) and P_0 .. P_(a-2) (P_(a-1) and P_(b-1) take no
/// part); the width is round(sqrt(H1) + sqrt(H2)) of the largest h^2 of each side (each at least 0),
/// halves to even.
int64_t chordWidth(const std::vector<Point>& contour, const Chord& chord);

/// Measures a contour of N >= 2 points whose fill covered fillCount pixels: the length chord over
/// P_0 .. P_(N - 2), length round(sqrt(d)), the width across it, area fillCount + N and perimeter N.
ParticleMeasure measureParticle(const std::vector<Point>& contour, int64_t fillCount, LengthChordFinder& finder);

} // namespace sift
