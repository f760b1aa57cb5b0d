#include "analysis/length_chord.h"

#include <algorithm>
#include <limits>

namespace sift {

namespace {

int64_t squaredDistance(Point p, Point q)
{
    const int64_t dx = int64_t(p.x) - q.x;
    const int64_t dy = int64_t(p.y) - q.y;
    return dx * dx + dy * dy;
}

int64_t cross(Point o, Point a, Point b)
{
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

} // namespace

Chord LengthChordFinder::find(const Point* points, std::size_t count)
{
    if (count < 2)
        return {};

    // 1. The leftmost and rightmost point of every row: no other point can be a hull vertex.
    int32_t top = points[0].y;
    int32_t bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const std::size_t rows = std::size_t(int64_t(bottom) - top + 1);
    m_rowMin.assign(rows, std::numeric_limits<int32_t>::max());
    m_rowMax.assign(rows, std::numeric_limits<int32_t>::min());
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = std::size_t(points[i].y - top);
        m_rowMin[r] = std::min(m_rowMin[r], points[i].x);
        m_rowMax[r] = std::max(m_rowMax[r], points[i].x);
    }
    m_candidates.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        if (m_rowMin[r] > m_rowMax[r])
            continue;
        const int32_t y = int32_t(top + int64_t(r));
        m_candidates.push_back({ m_rowMin[r], y });
        if (m_rowMax[r] != m_rowMin[r])
            m_candidates.push_back({ m_rowMax[r], y });
    }

    // 2. Their convex hull by the monotone chain; the candidates are already sorted by (y, x).
    //    Collinear points are dropped: a point inside a hull edge is never an end of the longest chord.
    m_hull.clear();
    if (m_candidates.size() == 1) {
        m_hull.push_back(m_candidates[0]);
    } else {
        m_hull.resize(2 * m_candidates.size());
        std::size_t k = 0;
        for (const Point& c : m_candidates) {
            while (k >= 2 && cross(m_hull[k - 2], m_hull[k - 1], c) <= 0)
                --k;
            m_hull[k++] = c;
        }
        const std::size_t lower = k + 1;
        for (std::size_t i = m_candidates.size() - 1; i-- > 0;) {
            const Point& c = m_candidates[i];
            while (k >= lower && cross(m_hull[k - 2], m_hull[k - 1], c) <= 0)
                --k;
            m_hull[k++] = c;
        }
        m_hull.resize(k - 1);
    }

    // 3. The largest squared distance between hull vertices.
    const std::size_t h = m_hull.size();
    int64_t best = 0;
    for (std::size_t i = 0; i < h; ++i)
        for (std::size_t j = i + 1; j < h; ++j)
            best = std::max(best, squaredDistance(m_hull[i], m_hull[j]));
    if (best == 0)
        return { 0, 1, 0 }; // a single place: the first pair is kept

    // 4. For every vertex the vertices at that distance (its partners); a vertex without partners plays
    //    no part. Rows point at their participating vertices.
    m_partnerStart.assign(h + 1, 0);
    m_partners.clear();
    for (std::size_t i = 0; i < h; ++i) {
        m_partnerStart[i] = int32_t(m_partners.size());
        for (std::size_t j = 0; j < h; ++j)
            if (j != i && squaredDistance(m_hull[i], m_hull[j]) == best)
                m_partners.push_back(int32_t(j));
    }
    m_partnerStart[h] = int32_t(m_partners.size());
    m_rowMinVertex.assign(rows, -1);
    m_rowMaxVertex.assign(rows, -1);
    for (std::size_t i = 0; i < h; ++i) {
        if (m_partnerStart[i] == m_partnerStart[i + 1])
            continue;
        const std::size_t r = std::size_t(m_hull[i].y - top);
        if (m_hull[i].x == m_rowMin[r])
            m_rowMinVertex[r] = int32_t(i);
        else
            m_rowMaxVertex[r] = int32_t(i);
    }

    // 5. Walk the list backwards, knowing for every vertex its next occurrence after the current index:
    //    the last index found with a partner further on is the smallest a, and its nearest partner
    //    occurrence the smallest b for that a.
    constexpr int64_t none = std::numeric_limits<int64_t>::max();
    m_nextOccurrence.assign(h, none);
    Chord chord { 0, 0, best };
    for (std::size_t i = count; i-- > 0;) {
        const Point p = points[i];
        const std::size_t r = std::size_t(p.y - top);
        int32_t vertex = -1;
        if (p.x == m_rowMin[r])
            vertex = m_rowMinVertex[r];
        else if (p.x == m_rowMax[r])
            vertex = m_rowMaxVertex[r];
        if (vertex < 0)
            continue;
        int64_t nearest = none;
        for (int32_t k = m_partnerStart[std::size_t(vertex)]; k < m_partnerStart[std::size_t(vertex) + 1]; ++k)
            nearest = std::min(nearest, m_nextOccurrence[std::size_t(m_partners[std::size_t(k)])]);
        if (nearest != none) {
            chord.a = i;
            chord.b = std::size_t(nearest);
        }
        m_nextOccurrence[std::size_t(vertex)] = int64_t(i);
    }
    return chord;
}

} // namespace sift
