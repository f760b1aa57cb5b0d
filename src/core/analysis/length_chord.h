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
/// (the first pair reaching the maximum wins; with every distance 0 that is (0, 1)).
///
/// The largest distance is only reached between vertices of the convex hull, and a hull vertex is the
/// leftmost or rightmost point of its row, so the finder keeps those two per row with the index of
/// their first occurrence, builds the hull from them (the right side over the row maxima, the left side
/// over the row minima) and compares the hull vertices pairwise. Among the tied
/// pairs the all-pairs search keeps the one whose a is the first occurrence of any end of a longest
/// pair (its partners can only occur later) and whose b is the first occurrence of the nearest partner:
/// the least (a, b) over the tied vertex pairs, each taken at the first occurrences of its ends. Linear
/// in count plus the square of the number of hull vertices (tens for a particle). Keeps its scratch
/// memory between calls.
class LengthChordFinder {
public:
    /// The chord of points[0 .. count - 1]; {0, 0, 0} when count < 2.
    Chord find(const Point* points, std::size_t count);

    /// The convex hull that the last find() built, without collinear points, in order round the points:
    /// the right side from the top row down, then the left side from the bottom row up (the first vertex
    /// is the rightmost point of the top row). Empty when that find() had fewer than two points.
    /// longestFrom and longestTo get the places in it of a pair of vertices at the largest distance: of
    /// several such pairs the first in the order the finder searches them (the right side from the top
    /// row down, then the left side from the top row down), which, unlike the chord's choice, does not
    /// depend on where the point list starts (0 and 0 for a hull of one point).
    void hull(std::vector<Point>& out, std::size_t& longestFrom, std::size_t& longestTo) const;

    struct RowEnds {
        int32_t min = 0; // leftmost x of the row
        int32_t max = 0; // rightmost x of the row
        std::size_t minFirst = 0; // index of the first occurrence of (min, y)
        std::size_t maxFirst = 0; // index of the first occurrence of (max, y)
    };
    /// The ends of every row of the points the last find() had, from their top row down (a row without
    /// points, only in lists that are no contour, has min > max). Stale when that find() had fewer than
    /// two points.
    const std::vector<RowEnds>& rows() const { return m_rows; }

private:
    struct Candidate {
        Point point;
        std::size_t first = 0; // index of the first occurrence
    };
    std::vector<RowEnds> m_rows;
    std::vector<Candidate> m_hull;
    std::size_t m_rightSide = 0; // m_hull[0 .. m_rightSide) is the right side, the rest the left side
    std::size_t m_longestFrom = 0; // the first longest pair in m_hull
    std::size_t m_longestTo = 0;
    std::vector<int64_t> m_hullX; // the hull's coordinates, apart for the distance loop
    std::vector<int64_t> m_hullY;
    std::vector<int64_t> m_reach; // largest squared distance from vertex i to the vertices after it
};

} // namespace sift
