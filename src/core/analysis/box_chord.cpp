#include "analysis/box_chord.h"

#include <algorithm>
#include <cmath>

namespace sift {

namespace {

int64_t cross(Point o, Point a, Point b)
{
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

} // namespace

void BoxChordFinder::buildHull(const Point* points, std::size_t count)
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
        return;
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

    // No partner of a vertex lies beyond the hull's bounding box, which bounds its distances.
    int32_t left = m_hull[0].point.x, right = left, boxTop = m_hull[0].point.y, boxBottom = boxTop;
    for (const Vertex& v : m_hull) {
        left = std::min(left, v.point.x);
        right = std::max(right, v.point.x);
        boxTop = std::min(boxTop, v.point.y);
        boxBottom = std::max(boxBottom, v.point.y);
    }
    for (Vertex& v : m_hull) {
        const int64_t bx = std::max(int64_t(v.point.x) - left, int64_t(right) - v.point.x) + 1;
        const int64_t by = std::max(int64_t(v.point.y) - boxTop, int64_t(boxBottom) - v.point.y) + 1;
        v.reach = bx * bx + by * by;
    }
}

BoxChord BoxChordFinder::firstPair(const Point* points, std::size_t count)
{
    if (count < 2)
        return {};
    buildHull(points, count);
    if (m_hull.size() == 1) // every point the same pixel: every pair is at distance 2
        return { 0, 1, 2 };
    // Over the farthest pairs of hull pixels, the first pair in search order: the earlier first
    // occurrence, then the first occurrence of the other pixel, which comes after it.
    BoxChord chord { count, count, -1 };
    for (std::size_t i = 0; i < m_hull.size(); ++i) {
        if (m_hull[i].reach < chord.d)
            continue; // every pair with vertex i is shorter than one found
        for (std::size_t j = i + 1; j < m_hull.size(); ++j) {
            const int64_t d = boxDiagonalSquared(m_hull[i].point, m_hull[j].point);
            if (d < chord.d)
                continue;
            const std::size_t a = std::min(m_hull[i].first, m_hull[j].first);
            const std::size_t b = std::max(m_hull[i].first, m_hull[j].first);
            if (d > chord.d || a < chord.a || (a == chord.a && b < chord.b))
                chord = { a, b, d };
        }
    }
    return chord;
}

BoxChord BoxChordFinder::growingPair(const Point* points, std::size_t count)
{
    if (count < 2)
        return {};
    buildHull(points, count);
    if (m_hull.size() == 1)
        return { 0, 1, 2 };
    // b: the first point that has a partner at the maximum before it, the smallest later first
    // occurrence over the farthest pairs of hull pixels.
    int64_t d = -1;
    std::size_t b = count;
    for (std::size_t i = 0; i < m_hull.size(); ++i) {
        if (m_hull[i].reach < d)
            continue;
        for (std::size_t j = i + 1; j < m_hull.size(); ++j) {
            const int64_t dij = boxDiagonalSquared(m_hull[i].point, m_hull[j].point);
            if (dij < d)
                continue;
            const std::size_t later = std::max(m_hull[i].first, m_hull[j].first);
            if (dij > d || later < b) {
                d = dij;
                b = later;
            }
        }
    }
    // a: the latest earlier point at the maximum from b.
    std::size_t a = b;
    while (a-- > 0)
        if (boxDiagonalSquared(points[a], points[b]) == d)
            break;
    return { a, b, d };
}

int64_t boxChordWidth(const std::vector<Point>& p, const BoxChord& chord)
{
    const Point pa = p[chord.a];
    const Point pb = p[chord.b];
    const double twiceLength = 2.0 * std::sqrt(double(chord.d));
    auto largest = [&](int64_t from, int64_t to, double best) {
        for (int64_t i = from; i <= to; ++i) {
            const int64_t dA2 = boxDiagonalSquared(pa, p[std::size_t(i)]);
            const int64_t dB2 = boxDiagonalSquared(pb, p[std::size_t(i)]);
            const double t = double(dA2 + chord.d - dB2) / twiceLength;
            best = std::max(best, double(dA2) - t * t);
        }
        return best;
    };
    const int64_t a = int64_t(chord.a);
    const int64_t b = int64_t(chord.b);
    const int64_t last = int64_t(p.size()) - 2;
    const double side1 = largest(a + 1, b - 2, 0.0);
    const double side2 = largest(0, a - 2, largest(b, last, 0.0));
    return int64_t(std::nearbyint(std::sqrt(side1) + std::sqrt(side2)));
}

} // namespace sift
