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
    if (count < 2)
        return {};

    // 1. The leftmost and rightmost point of every row with the index of its first occurrence.
    int32_t top = points[0].y;
    int32_t bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const std::size_t rows = std::size_t(int64_t(bottom) - top + 1);
    m_rowMin.assign(rows, std::numeric_limits<int32_t>::max());
    m_rowMax.assign(rows, std::numeric_limits<int32_t>::min());
    m_rowMinFirst.resize(rows);
    m_rowMaxFirst.resize(rows);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = std::size_t(points[i].y - top);
        const int32_t x = points[i].x;
        if (x < m_rowMin[r]) {
            m_rowMin[r] = x;
            m_rowMinFirst[r] = i;
        }
        if (x > m_rowMax[r]) {
            m_rowMax[r] = x;
            m_rowMaxFirst[r] = i;
        }
    }
    // 2. The convex hull: its right side is the upper concave hull of the row maxima, its left side the
    //    lower convex hull of the row minima, both taken top to bottom. Points inside a hull edge are
    //    dropped: such a point is never an end of a longest pair.
    m_hull.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        if (m_rowMin[r] > m_rowMax[r])
            continue; // a row without points (only in lists that are no contour)
        const Candidate c { { m_rowMax[r], int32_t(top + int64_t(r)) }, m_rowMaxFirst[r] };
        while (m_hull.size() >= 2 && cross(m_hull.end()[-2].point, m_hull.back().point, c.point) <= 0)
            m_hull.pop_back();
        m_hull.push_back(c);
    }
    const std::size_t right = m_hull.size();
    for (std::size_t r = 0; r < rows; ++r) {
        if (m_rowMin[r] > m_rowMax[r])
            continue;
        const Candidate c { { m_rowMin[r], int32_t(top + int64_t(r)) }, m_rowMinFirst[r] };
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
    const std::size_t h = m_hull.size();
    if (h == 1)
        return { 0, 1, 0 }; // a single place: every distance is 0 and the first pair is kept

    // 3. The least (a, b) among the hull vertex pairs at the largest distance, each pair at the first
    //    occurrences of its ends.
    Chord chord { 0, 0, -1 };
    for (std::size_t i = 0; i < h; ++i)
        for (std::size_t j = i + 1; j < h; ++j) {
            const int64_t d = squaredDistance(m_hull[i].point, m_hull[j].point);
            if (d < chord.d)
                continue;
            const std::size_t a = std::min(m_hull[i].first, m_hull[j].first);
            const std::size_t b = std::max(m_hull[i].first, m_hull[j].first);
            if (d > chord.d || a < chord.a || (a == chord.a && b < chord.b))
                chord = { a, b, d };
        }
    return chord;
}

} // namespace sift
