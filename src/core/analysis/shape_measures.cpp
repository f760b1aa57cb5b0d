#include "analysis/shape_measures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sift {

namespace {

struct PointD {
    double x = 0;
    double y = 0;
};

int64_t cross(Point o, Point a, Point b)
{
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

double cross(PointD o, PointD a, PointD b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double distance(PointD a, PointD b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool rowOrder(Point a, Point b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// Andrew's monotone chain over distinct points sorted by (y, x).
template <typename P, typename Cross> void monotoneChain(const std::vector<P>& sorted, std::vector<P>& hull, Cross turn)
{
    hull.clear();
    const std::size_t n = sorted.size();
    if (n == 0)
        return;
    hull.resize(2 * n);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
            --k;
        hull[k++] = sorted[i];
    }
    for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
            --k;
        hull[k++] = sorted[i];
    }
    // The last point repeats the first.
    hull.resize(k > 1 ? k - 1 : k);
}

// Diameter and least width of a convex polygon given counter-clockwise (positive turns).
CaliperDiameters calipers(const std::vector<PointD>& poly)
{
    const std::size_t n = poly.size();
    CaliperDiameters d;
    if (n < 2)
        return d;
    if (n == 2) {
        d.max = distance(poly[0], poly[1]);
        d.maxFromX = poly[0].x;
        d.maxFromY = poly[0].y;
        d.maxToX = poly[1].x;
        d.maxToY = poly[1].y;
        return d;
    }
    d.min = INFINITY;
    std::size_t j = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const PointD a = poly[i];
        const PointD b = poly[(i + 1) % n];
        while (cross(a, b, poly[(j + 1) % n]) > cross(a, b, poly[j]))
            j = (j + 1) % n;
        for (const PointD end : { a, b }) {
            const double length = distance(end, poly[j]);
            if (length > d.max) {
                d.max = length;
                d.maxFromX = end.x;
                d.maxFromY = end.y;
                d.maxToX = poly[j].x;
                d.maxToY = poly[j].y;
            }
        }
        d.min = std::min(d.min, cross(a, b, poly[j]) / distance(a, b));
    }
    return d;
}

// The part of a convex polygon where p . u >= level (u = (ux, uy)), clipped into out.
void clipAbove(const std::vector<PointD>& poly, double ux, double uy, double level, std::vector<PointD>& out)
{
    out.clear();
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PointD a = poly[i];
        const PointD b = poly[(i + 1) % n];
        const double da = a.x * ux + a.y * uy - level;
        const double db = b.x * ux + b.y * uy - level;
        if (da >= 0)
            out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            out.push_back({ a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) });
        }
    }
}

double polygonArea(const std::vector<PointD>& poly)
{
    double twice = 0;
    for (std::size_t i = 0, n = poly.size(); i < n; ++i)
        twice += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
    return std::abs(twice) / 2;
}

} // namespace

double capGap(const std::vector<Point>& hull, double ux, double uy)
{
    if (hull.empty())
        return 0;
    double top = -INFINITY;
    std::vector<PointD> poly;
    poly.reserve(hull.size());
    for (const Point& p : hull) {
        poly.push_back({ double(p.x), double(p.y) });
        top = std::max(top, p.x * ux + p.y * uy);
    }
    // Only the cap of the deepest depth looked at matters; each step clips that small polygon.
    std::vector<PointD> cap;
    clipAbove(poly, ux, uy, top - kFeretCapDepth, cap);
    std::vector<PointD> part;
    constexpr double kStep = 0.05;
    double gap = 0;
    for (double t = kStep / 2; t < kFeretCapDepth; t += kStep) {
        clipAbove(cap, ux, uy, top - t, part);
        gap += std::exp(-kFeretCapDensity * polygonArea(part)) * kStep;
    }
    return gap;
}

ChainCounts chainCounts(const std::vector<Point>& contour)
{
    ChainCounts counts;
    const std::size_t n = contour.size();
    int firstDx = 0, firstDy = 0, lastDx = 0, lastDy = 0;
    bool any = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int dx = contour[i + 1].x - contour[i].x;
        const int dy = contour[i + 1].y - contour[i].y;
        if (dx == 0 && dy == 0)
            continue;
        if (std::abs(dx) + std::abs(dy) == 1)
            ++counts.axial;
        else
            ++counts.diagonal;
        if (!any) {
            firstDx = dx;
            firstDy = dy;
            any = true;
        } else if (dx != lastDx || dy != lastDy) {
            ++counts.corners;
        }
        lastDx = dx;
        lastDy = dy;
    }
    if (any && (firstDx != lastDx || firstDy != lastDy))
        ++counts.corners;
    return counts;
}

int64_t particlePixelArea(const std::vector<Point>& contour, int64_t fillCount)
{
    std::vector<Point> points(contour);
    std::sort(points.begin(), points.end(), rowOrder);
    return fillCount + int64_t(std::unique(points.begin(), points.end()) - points.begin());
}

void convexHull(const std::vector<Point>& points, std::vector<Point>& hull)
{
    std::vector<Point> sorted(points);
    std::sort(sorted.begin(), sorted.end(), rowOrder);
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    monotoneChain(sorted, hull, [](Point o, Point a, Point b) { return cross(o, a, b); });
}

CaliperDiameters caliperDiameters(const std::vector<Point>& hull, double pixelSide)
{
    const double h = pixelSide / 2;
    std::vector<PointD> corners;
    corners.reserve(hull.size() * 4);
    for (const Point& p : hull)
        for (const double dy : { -h, h })
            for (const double dx : { -h, h })
                corners.push_back({ p.x + dx, p.y + dy });
    std::sort(corners.begin(), corners.end(), [](PointD a, PointD b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    corners.erase(
        std::unique(corners.begin(), corners.end(), [](PointD a, PointD b) { return a.x == b.x && a.y == b.y; }),
        corners.end());
    std::vector<PointD> widened;
    monotoneChain(corners, widened, [](PointD o, PointD a, PointD b) { return cross(o, a, b); });
    return calipers(widened);
}

int64_t ShapeMeasurer::pixelArea(const std::vector<Point>& contour, int64_t fillCount)
{
    m_sorted.assign(contour.begin(), contour.end());
    std::sort(m_sorted.begin(), m_sorted.end(), rowOrder);
    return fillCount + int64_t(std::unique(m_sorted.begin(), m_sorted.end()) - m_sorted.begin());
}

ShapeMeasures ShapeMeasurer::measure(const std::vector<Point>& contour, int64_t pixelArea)
{
    ShapeMeasures m;
    const double area = double(pixelArea);
    m.ecd = std::sqrt(4 * area / std::numbers::pi);
    if (contour.empty())
        return m;

    // Only the leftmost and rightmost point of each row can be hull vertices; taken row by row they
    // come sorted for the monotone chain.
    int32_t top = contour[0].y, bottom = contour[0].y;
    for (const Point& p : contour) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const std::size_t rows = std::size_t(bottom - top) + 1;
    m_left.assign(rows, INT32_MAX);
    m_right.assign(rows, INT32_MIN);
    for (const Point& p : contour) {
        const std::size_t r = std::size_t(p.y - top);
        m_left[r] = std::min(m_left[r], p.x);
        m_right[r] = std::max(m_right[r], p.x);
    }
    m_extremes.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        if (m_left[r] > m_right[r])
            continue;
        m_extremes.push_back({ m_left[r], top + int32_t(r) });
        if (m_right[r] != m_left[r])
            m_extremes.push_back({ m_right[r], top + int32_t(r) });
    }
    monotoneChain(m_extremes, m_hull, [](Point o, Point a, Point b) { return cross(o, a, b); });
    if (m_hull.size() <= 2) {
        // A pixel or a line of pixels one wide: its hull has no area to tell the shape of its ends, so
        // the pixel squares' hull stands for the object.
        const CaliperDiameters squares = caliperDiameters(m_hull, 1);
        m.feretMax = squares.max;
        m.feretMin = squares.min;
    } else {
        const CaliperDiameters centres = caliperDiameters(m_hull, 0);
        const double ux = (centres.maxToX - centres.maxFromX) / centres.max;
        const double uy = (centres.maxToY - centres.maxFromY) / centres.max;
        m.feretMax = centres.max + capGap(m_hull, ux, uy) + capGap(m_hull, -ux, -uy);
        m.feretMin = std::min(m.feretMax, caliperDiameters(m_hull, kFeretMinPixelSide).min);
    }
    m.aspect = m.feretMax > 0 ? m.feretMin / m.feretMax : 0;

    const ChainCounts chain = chainCounts(contour);
    if (chain.axial + chain.diagonal == 0) {
        m.perimeter = std::numbers::pi * m.ecd;
    } else {
        m.perimeter = kPerimeterAxial * double(chain.axial) + kPerimeterDiagonal * double(chain.diagonal)
            - kPerimeterCorner * double(chain.corners) + 2 * std::numbers::pi * kPerimeterInset;
    }
    m.circularity = m.perimeter > 0 ? std::min(1.0, 4 * std::numbers::pi * area / (m.perimeter * m.perimeter)) : 0;
    return m;
}

} // namespace sift
