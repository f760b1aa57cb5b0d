#pragma once

#include "analysis/contour_tracer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// The length chord of a particle: the pair of contour points P_a, P_b (a < b) at the largest squared
/// distance d.
struct Chord {
    std::size_t a = 0;
    std::size_t b = 0;
    int64_t d = 0;

    bool operator==(const Chord&) const = default;
};

/// Finds the length chord of a point list P_0 .. P_(count - 1) without comparing all pairs.
///
/// The result is the pair that the all-pairs search gives: pairs visited with a ascending and, for each
/// a, b ascending, a pair replacing the kept one only when its squared distance is strictly larger
/// (the first pair reaching the maximum wins; with every distance 0 that is (0, 1)). The largest
/// distance is only reached between vertices of the convex hull, so the finder takes the outermost
/// point of each row, builds their hull, compares the hull vertices pairwise and then walks the list
/// once to pick the first pair, in that order, among the tied pairs. Linear in count plus the square of
/// the number of hull vertices (tens for a typical particle). Keeps its scratch memory between calls.
class LengthChordFinder {
public:
    /// The chord of points[0 .. count - 1]; {0, 0, 0} when count < 2.
    Chord find(const Point* points, std::size_t count);

private:
    std::vector<int32_t> m_rowMin;
    std::vector<int32_t> m_rowMax;
    std::vector<int32_t> m_rowMinVertex;
    std::vector<int32_t> m_rowMaxVertex;
    std::vector<Point> m_candidates;
    std::vector<Point> m_hull;
    std::vector<int32_t> m_partnerStart;
    std::vector<int32_t> m_partners;
    std::vector<int64_t> m_nextOccurrence;
};

} // namespace sift
