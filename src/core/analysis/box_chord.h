#pragma once

#include "analysis/contour_tracer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// The squared diagonal of the box of pixels that p and q span: (|dx| + 1)^2 + (|dy| + 1)^2, the
/// squared length of grain and groats analysis. Two neighbours give 5 or 8, a pixel and itself 2.
inline int64_t boxDiagonalSquared(Point p, Point q)
{
    const int64_t dx = (p.x > q.x ? int64_t(p.x) - q.x : int64_t(q.x) - p.x) + 1;
    const int64_t dy = (p.y > q.y ? int64_t(p.y) - q.y : int64_t(q.y) - p.y) + 1;
    return dx * dx + dy * dy;
}

/// The length chord under boxDiagonalSquared: indexes a < b of two points of the list and d, their
/// squared box diagonal, the largest over all pairs.
struct BoxChord {
    std::size_t a = 0;
    std::size_t b = 0;
    int64_t d = 0;

    bool operator==(const BoxChord&) const = default;
};

/// The width of a closed contour p (p[N-1] = p[0]) across its chord (a, b), distances being box
/// diagonals: H1 and H2 are the largest squared heights over the chord of side one P_(a+1) .. P_(b-2)
/// and of side two P_b .. P_(N-2), P_0 .. P_(a-2); the width is round(sqrt(H1) + sqrt(H2)), as the
/// grain and groats batches and the groats analysis take it.
int64_t boxChordWidth(const std::vector<Point>& p, const BoxChord& chord);

/// Finds the pair of points at the largest box diagonal without comparing all pairs, with either of the
/// two tie orders of the all-pairs searches it replaces.
///
/// (|u| + 1)^2 is strictly convex in u, so the distance to a fixed point is strictly convex along every
/// segment and its maximum over the points is reached only at vertices of their convex hull. A hull
/// vertex is the leftmost or rightmost point of its row, so the finder keeps those two per row (with
/// the indexes of their first occurrences), builds the hull over them and compares the hull vertices
/// pairwise. Linear in the number of points plus the square of the number of hull vertices (at most a
/// few hundred even for a contour of 50 000 points). Keeps its scratch memory between calls.
class BoxChordFinder {
public:
    /// The all-pairs search over a ascending, for each a over b ascending, a pair replacing the kept one
    /// only when strictly farther: the first pair in that order reaching the maximum. {0, 0, 0} when
    /// count < 2.
    BoxChord firstPair(const Point* points, std::size_t count);

    /// The search of a contour that grows one point at a time: each new point b is compared with the
    /// earlier points from b - 1 down to 0, and a point replaces the kept chord (a, b) only when strictly
    /// farther than every pair so far. So b is the first point that reaches the maximum with an earlier
    /// one, and a the latest earlier point at the maximum from it. {0, 0, 0} when count < 2.
    BoxChord growingPair(const Point* points, std::size_t count);

private:
    struct Vertex {
        Point point;
        std::size_t first = 0; // index of the first occurrence
        int64_t reach = 0; // no other vertex is farther than this
    };
    struct RowEnds {
        int32_t min = 0;
        int32_t max = 0;
        std::size_t minFirst = 0;
        std::size_t maxFirst = 0;
        bool used = false;
    };
    // Builds m_hull: the vertices of the convex hull of points[0 .. count - 1], each with the index of
    // its first occurrence.
    void buildHull(const Point* points, std::size_t count);

    std::vector<RowEnds> m_rows;
    std::vector<Vertex> m_candidates;
    std::vector<Vertex> m_hull;
};

} // namespace sift
