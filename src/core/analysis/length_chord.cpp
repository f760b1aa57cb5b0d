#include "analysis/length_chord.h"

#include <algorithm>
#include <limits>

namespace sift {

namespace {

int64_t cross(Point o, Point a, Point b)
{
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

} // namespace

Chord LengthChordFinder::find(const Point* points, std::size_t count)
{
    if (count < 2) {
        m_hull.clear();
        m_rightSide = m_longestFrom = m_longestTo = 0;
        return {};
    }

    // 1. The leftmost and rightmost point of every row with the index of its first occurrence. The rows
    //    are kept in one array of locals so that the loop does not reload the vectors' pointers.
    int32_t top = points[0].y;
    int32_t bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const std::size_t rows = std::size_t(int64_t(bottom) - top + 1);
    m_rows.assign(rows, RowEnds { std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0, 0 });
    RowEnds* const rowEnds = m_rows.data();
    for (std::size_t i = 0; i < count; ++i) {
        // Selects rather than branches: which point extends its row is unpredictable.
        RowEnds& r = rowEnds[points[i].y - top];
        const int32_t x = points[i].x;
        const bool left = x < r.min;
        const bool right = x > r.max;
        r.minFirst = left ? i : r.minFirst;
        r.min = left ? x : r.min;
        r.maxFirst = right ? i : r.maxFirst;
        r.max = right ? x : r.max;
    }
    // 2. The convex hull: its right side is the upper concave hull of the row maxima, its left side the
    //    lower convex hull of the row minima, both taken top to bottom. Points inside a hull edge are
    //    dropped: such a point is never an end of a longest pair.
    m_hull.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        if (rowEnds[r].min > rowEnds[r].max)
            continue; // a row without points (only in lists that are no contour)
        const Candidate c { { rowEnds[r].max, int32_t(top + int64_t(r)) }, rowEnds[r].maxFirst };
        while (m_hull.size() >= 2 && cross(m_hull.end()[-2].point, m_hull.back().point, c.point) <= 0)
            m_hull.pop_back();
        m_hull.push_back(c);
    }
    const std::size_t right = m_hull.size();
    for (std::size_t r = 0; r < rows; ++r) {
        if (rowEnds[r].min > rowEnds[r].max)
            continue;
        const Candidate c { { rowEnds[r].min, int32_t(top + int64_t(r)) }, rowEnds[r].minFirst };
        while (m_hull.size() >= right + 2 && cross(m_hull.end()[-2].point, m_hull.back().point, c.point) >= 0)
            m_hull.pop_back();
        m_hull.push_back(c);
    }
    // The top and bottom rows may hold one point each, which then starts or ends both sides.
    std::size_t leftBegin = right;
    std::size_t leftEnd = m_hull.size();
    if (m_hull[leftBegin].point == m_hull[0].point)
        ++leftBegin;
    if (leftEnd > leftBegin && m_hull[leftEnd - 1].point == m_hull[right - 1].point)
        --leftEnd;
    m_hull.erase(m_hull.begin() + std::ptrdiff_t(leftEnd), m_hull.end());
    m_hull.erase(m_hull.begin() + std::ptrdiff_t(right), m_hull.begin() + std::ptrdiff_t(leftBegin));
    m_rightSide = right;
    m_longestFrom = m_longestTo = 0;
    const std::size_t h = m_hull.size();
    if (h == 1)
        return { 0, 1, 0 }; // a single place: every distance is 0 and the first pair is kept

    // 3. The least (a, b) among the hull vertex pairs at the largest distance, each pair at the first
    //    occurrences of its ends. First the largest distance from each vertex to the later ones, without
    //    branches; then only the vertices reaching the overall largest are searched for the least pair.
    m_hullX.resize(h);
    m_hullY.resize(h);
    m_reach.resize(h);
    int64_t* const hx = m_hullX.data();
    int64_t* const hy = m_hullY.data();
    int64_t* const reach = m_reach.data();
    for (std::size_t i = 0; i < h; ++i) {
        hx[i] = m_hull[i].point.x;
        hy[i] = m_hull[i].point.y;
    }
    int64_t best = 0;
    for (std::size_t i = 0; i < h; ++i) {
        int64_t far = 0;
        for (std::size_t j = i + 1; j < h; ++j) {
            const int64_t dx = hx[i] - hx[j];
            const int64_t dy = hy[i] - hy[j];
            far = std::max(far, dx * dx + dy * dy);
        }
        reach[i] = far;
        best = std::max(best, far);
    }
    Chord chord { 0, 0, -1 };
    for (std::size_t i = 0; i < h; ++i) {
        if (reach[i] != best)
            continue;
        for (std::size_t j = i + 1; j < h; ++j) {
            if (squaredDistance(m_hull[i].point, m_hull[j].point) != best)
                continue;
            const std::size_t a = std::min(m_hull[i].first, m_hull[j].first);
            const std::size_t b = std::max(m_hull[i].first, m_hull[j].first);
            if (chord.d < 0) {
                // The first longest pair in the hull's order, which depends on the shape alone.
                m_longestFrom = i;
                m_longestTo = j;
            }
            if (chord.d < 0 || a < chord.a || (a == chord.a && b < chord.b))
                chord = { a, b, best };
        }
    }
    return chord;
}

void LengthChordFinder::hull(std::vector<Point>& out, std::size_t& longestFrom, std::size_t& longestTo) const
{
    // The left side is written in reverse.
    const std::size_t h = m_hull.size();
    auto place = [&](std::size_t i) { return i < m_rightSide ? i : m_rightSide + (h - 1 - i); };
    longestFrom = place(m_longestFrom);
    longestTo = place(m_longestTo);
    out.resize(m_hull.size());
    Point* p = out.data();
    for (std::size_t i = 0; i < m_rightSide; ++i)
        *p++ = m_hull[i].point;
    for (std::size_t i = m_hull.size(); i-- > m_rightSide;)
        *p++ = m_hull[i].point;
}

} // namespace sift
