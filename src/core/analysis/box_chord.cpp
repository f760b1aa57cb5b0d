#include "analysis/box_chord.h"

#include <algorithm>

namespace sift {

namespace {

int64_t cross(Point o, Point a, Point b)
{
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

} // namespace

int64_t BoxChordFinder::hullDiameter(const Point* points, std::size_t count)
{
    int32_t top = points[0].y;
    int32_t bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    m_rows.assign(std::size_t(int64_t(bottom) - top + 1), RowEnds {});
    for (std::size_t i = 0; i < count; ++i) {
        RowEnds& row = m_rows[std::size_t(int64_t(points[i].y) - top)];
        const int32_t x = points[i].x;
        if (!row.used) {
            row = { x, x, i, i, true };
            continue;
        }
        if (x < row.min) {
            row.min = x;
            row.minFirst = i;
        }
        if (x > row.max) {
            row.max = x;
            row.maxFirst = i;
        }
    }
    // The candidates in (y, x) order, as the monotone chain wants them.
    m_candidates.clear();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const RowEnds& row = m_rows[r];
        if (!row.used)
            continue;
        const int32_t y = int32_t(int64_t(top) + int64_t(r));
        m_candidates.push_back({ { row.min, y }, row.minFirst });
        if (row.max != row.min)
            m_candidates.push_back({ { row.max, y }, row.maxFirst });
    }

    // Andrew's monotone chain; collinear points are left out, as they are never the farthest.
    m_hull.clear();
    if (m_candidates.size() == 1) {
        m_hull = m_candidates;
        return 0;
    }
    for (const Vertex& v : m_candidates) {
        while (m_hull.size() >= 2 && cross(m_hull[m_hull.size() - 2].point, m_hull.back().point, v.point) <= 0)
            m_hull.pop_back();
        m_hull.push_back(v);
    }
    const std::size_t lower = m_hull.size() + 1;
    for (std::size_t i = m_candidates.size() - 1; i-- > 0;) {
        const Vertex& v = m_candidates[i];
        while (m_hull.size() >= lower && cross(m_hull[m_hull.size() - 2].point, m_hull.back().point, v.point) <= 0)
            m_hull.pop_back();
        m_hull.push_back(v);
    }
    m_hull.pop_back(); // the first candidate again

    int64_t best = 0;
    for (std::size_t i = 0; i < m_hull.size(); ++i)
        for (std::size_t j = i + 1; j < m_hull.size(); ++j)
            best = std::max(best, boxDiagonalSquared(m_hull[i].point, m_hull[j].point));
    return best;
}

BoxChord BoxChordFinder::firstPair(const Point* points, std::size_t count)
{
    if (count < 2)
        return {};
    const int64_t d = hullDiameter(points, count);
    if (m_hull.size() == 1) // every point the same pixel: every pair is at distance 2
        return { 0, 1, 2 };
    BoxChord chord { count, count, d };
    for (std::size_t i = 0; i < m_hull.size(); ++i)
        for (std::size_t j = i + 1; j < m_hull.size(); ++j) {
            if (boxDiagonalSquared(m_hull[i].point, m_hull[j].point) != d)
                continue;
            // The first pair of these two pixels in search order: the earlier first occurrence, then the
            // first occurrence of the other pixel, which comes after it.
            const std::size_t a = std::min(m_hull[i].first, m_hull[j].first);
            const std::size_t b = std::max(m_hull[i].first, m_hull[j].first);
            if (a < chord.a || (a == chord.a && b < chord.b)) {
                chord.a = a;
                chord.b = b;
            }
        }
    return chord;
}

BoxChord BoxChordFinder::growingPair(const Point* points, std::size_t count)
{
    if (count < 2)
        return {};
    const int64_t d = hullDiameter(points, count);
    if (m_hull.size() == 1)
        return { 0, 1, 2 };
    // b: the first point that has a partner at the maximum before it, the later first occurrence of a
    // farthest pair of pixels.
    std::size_t b = count;
    for (std::size_t i = 0; i < m_hull.size(); ++i)
        for (std::size_t j = i + 1; j < m_hull.size(); ++j)
            if (boxDiagonalSquared(m_hull[i].point, m_hull[j].point) == d)
                b = std::min(b, std::max(m_hull[i].first, m_hull[j].first));
    // a: the latest earlier point at the maximum from b.
    std::size_t a = b;
    while (a-- > 0)
        if (boxDiagonalSquared(points[a], points[b]) == d)
            break;
    return { a, b, d };
}

} // namespace sift
