#pragma once

#include "analysis/length_chord.h"
#include "base/pixel_allocator.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sift {

/// One row of an analysis's results, in whole pixels: what the results table shows of a particle and
/// where its number stands. The engines return these numbers; output/particle_table.h writes them as
/// the table's text, and anything else (units, statistics, a batch) reads them as they are.
struct ParticleMeasure {
    int64_t number = 0; ///< 1, 2, ... in the order the particles are measured
    int64_t length = 0;
    int64_t width = 0;
    int64_t area = 0;
    int64_t perimeter = 0;
    /// The light area, for analyses that tell light pixels from dark ones (a sixth column).
    std::optional<int64_t> lightArea;
    /// P0, where the number is written: the label position the windows scroll to.
    Point label;

    bool operator==(const ParticleMeasure&) const = default;
};

/// The rows of a run, in memory of the picture layer's allocator: a table of a million particles is
/// mapped in large pages already faulted in, rather than faulted in page by page as it is filled.
using ParticleRows = std::vector<ParticleMeasure, PixelAllocator<ParticleMeasure>>;

/// A particle's measures with its length chord P_a .. P_b, which the length picture shows.
struct MeasuredParticle {
    ParticleMeasure measure;
    Point chordFrom; ///< P_a
    Point chordTo; ///< P_b
};

/// Width of a particle across its chord (a, b, d) of the contour P_0 .. P_(N - 1) (the last point
/// repeating P_0): for a point M, h^2 = dA^2 - t^2 with t = (dA^2 + d - dB^2) / (2 sqrt(d)); side one is
/// M = P_(a+1) .. P_(b-2), side two M = P_b .. P_(N-2) and P_0 .. P_(a-2) (P_(a-1) and P_(b-1) take no
/// part); the width is round(sqrt(H1) + sqrt(H2)) of the largest h^2 of each side (each at least 0),
/// halves to even.
int64_t chordWidth(const std::vector<Point>& contour, const Chord& chord);

/// Measures a contour of N >= 2 points whose fill covered fillCount pixels: the length chord over
/// P_0 .. P_(N - 2), length round(sqrt(d)), the width across it, area fillCount + N and perimeter N;
/// the label is P_0. The number is left 0 for the caller to give.
MeasuredParticle measureParticle(const std::vector<Point>& contour, int64_t fillCount, LengthChordFinder& finder);

/// The label positions of the rows, as the windows keep them: x and y of row i's label in element i.
struct LabelPositions {
    std::vector<int32_t> x;
    std::vector<int32_t> y;
};
LabelPositions labelPositions(const ParticleRows& rows);

} // namespace sift
