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

} // namespace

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

int64_t enclosedPixelCount(const std::vector<Point>& contour)
{
    // Pick's theorem on the closed path through the centres: A = I + B / 2 - 1 with B its steps (a part
    // walked there and back, or a pixel passed twice, counts as often as it is walked, which the
    // path's area makes up for).
    int64_t twiceArea = 0;
    for (std::size_t i = 0; i + 1 < contour.size(); ++i)
        twiceArea += int64_t(contour[i].x) * contour[i + 1].y - int64_t(contour[i + 1].x) * contour[i].y;
    const int64_t steps = contour.empty() ? 0 : int64_t(contour.size()) - 1;
    return (std::abs(twiceArea) + steps) / 2 + 1;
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

namespace {

// One side of a polygon's cap, walked from the top vertex down while the depth below the top grows: the
// integral from 0 to t of the side's lateral position, relative to the top vertex's, over the depth. The
// cap's width is the difference of the two sides' positions (their order is the same at every depth of a
// convex polygon), so its area down to depth t is the difference of the two integrals. The side is
// piecewise linear from vertex to vertex; past its last vertex (the polygon's bottom) it stays where it is.
class CapSide {
public:
    CapSide(const Point* hull, std::size_t n, std::size_t top, bool forward, double ux, double uy)
        : m_hull(hull)
        , m_n(n)
        , m_at(top)
        , m_forward(forward)
        , m_ux(ux)
        , m_uy(uy)
        , m_topLevel(hull[top].x * ux + hull[top].y * uy)
        , m_topLateral(lateral(hull[top]))
    {
        advance();
    }

    // The integral down to depth t, t never less than at the call before.
    double integralTo(double t)
    {
        while (m_more && m_nextDepth <= t) {
            m_done += (m_lateral + m_nextLateral) / 2 * (m_nextDepth - m_depth);
            m_depth = m_nextDepth;
            m_lateral = m_nextLateral;
            advance();
        }
        double lateralAt = m_lateral;
        if (m_more && m_nextDepth > m_depth)
            lateralAt += (m_nextLateral - m_lateral) * (t - m_depth) / (m_nextDepth - m_depth);
        return m_done + (m_lateral + lateralAt) / 2 * (t - m_depth);
    }

private:
    double lateral(Point p) const { return p.y * m_ux - p.x * m_uy; }

    // Steps to the next vertex, unless the depth stops growing there (past the bottom) or the side has
    // gone round the whole polygon.
    void advance()
    {
        if (m_walked++ >= m_n) {
            m_more = false;
            return;
        }
        m_at = m_forward ? (m_at + 1 == m_n ? 0 : m_at + 1) : (m_at == 0 ? m_n - 1 : m_at - 1);
        const Point p = m_hull[m_at];
        const double depth = m_topLevel - (p.x * m_ux + p.y * m_uy);
        m_more = depth >= m_depth;
        m_nextDepth = depth;
        m_nextLateral = lateral(p) - m_topLateral;
    }

    const Point* m_hull;
    std::size_t m_n;
    std::size_t m_at;
    bool m_forward;
    double m_ux, m_uy;
    double m_topLevel;
    double m_topLateral;
    std::size_t m_walked = 0;
    bool m_more = true;
    double m_depth = 0; // the depth and lateral position of the vertex last passed
    double m_lateral = 0;
    double m_nextDepth = 0;
    double m_nextLateral = 0;
    double m_done = 0; // the integral down to m_depth
};

// exp(-x) for 0 <= x <= kFeretCapCutoff, within 1e-8: 2^-i times a Taylor polynomial of exp(-y) for
// y = x - i ln 2 in [0, ln 2) (the library's exp is the larger part of the gap's cost).
double expMinus(double x)
{
    static constexpr double kHalves[] = { 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125, 0.00390625,
        0.001953125, 0.0009765625, 0.00048828125, 0.000244140625 };
    const int i = std::min(int(x * std::numbers::log2e), 12);
    const double y = x - i * std::numbers::ln2;
    double p = -1.0 / 362880;
    for (const double a : { 1.0 / 40320, -1.0 / 5040, 1.0 / 720, -1.0 / 120, 1.0 / 24, -1.0 / 6, 0.5, -1.0, 1.0 })
        p = p * y + a;
    return p * kHalves[i];
}

// capGap with the top vertex known.
double capGapFrom(const std::vector<Point>& hull, std::size_t top, double ux, double uy)
{
    CapSide left(hull.data(), hull.size(), top, true, ux, uy);
    CapSide right(hull.data(), hull.size(), top, false, ux, uy);
    double gap = 0;
    constexpr double kStep = kFeretCapDepth / kFeretCapSteps;
    for (int k = 0; k < kFeretCapSteps; ++k) {
        const double tk = (k + 0.5) * kStep;
        const double exponent = kFeretCapDensity * std::abs(left.integralTo(tk) - right.integralTo(tk));
        if (exponent > kFeretCapCutoff)
            break;
        gap += expMinus(exponent);
    }
    return gap * kStep;
}

} // namespace

double capGap(const std::vector<Point>& hull, double ux, double uy)
{
    if (hull.empty())
        return 0;
    std::size_t top = 0;
    double topLevel = -INFINITY;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const double d = hull[i].x * ux + hull[i].y * uy;
        if (d > topLevel) {
            topLevel = d;
            top = i;
        }
    }
    return capGapFrom(hull, top, ux, uy);
}

void ShapeMeasurer::buildHull(const std::vector<Point>& contour)
{
    // The rows' extremes are kept from the first point's row on: the engine's contours start at their
    // topmost row and span at most N / 2 + 1 rows; any other contour takes a second pass. The buffers
    // are read and written through plain pointers (the contour's coordinates are int32_t too, so through
    // the vectors every store would make the compiler load the points again).
    const std::size_t n = contour.size();
    const Point* const c = contour.data();
    int32_t top = c[0].y, bottom = top;
    std::size_t rows = n / 2 + 2;
    if (m_left.size() < rows) {
        m_left.resize(rows);
        m_right.resize(rows);
    }
    int32_t* left = m_left.data();
    int32_t* right = m_right.data();
    std::fill_n(left, rows, INT32_MAX);
    std::fill_n(right, rows, INT32_MIN);
    bool outside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = c[i];
        const std::size_t r = std::size_t(p.y - top);
        bottom = std::max(bottom, p.y);
        if (r < rows) {
            left[r] = std::min(left[r], p.x);
            right[r] = std::max(right[r], p.x);
        } else {
            outside = true;
        }
    }
    if (outside) {
        for (const Point& p : contour)
            top = std::min(top, p.y);
        rows = std::size_t(bottom - top) + 1;
        m_left.assign(rows, INT32_MAX);
        m_right.assign(rows, INT32_MIN);
        left = m_left.data();
        right = m_right.data();
        for (const Point& p : contour) {
            const std::size_t r = std::size_t(p.y - top);
            left[r] = std::min(left[r], p.x);
            right[r] = std::max(right[r], p.x);
        }
    } else {
        rows = std::size_t(bottom - top) + 1;
    }

    // The right-hand chain down the rows' rightmost points, then the left-hand chain up their leftmost
    // ones, each keeping only strict turns (as the monotone chain over the points sorted by row would):
    // the order LengthChordFinder::hull gives. Into a buffer of room for every row's two points, by index
    // (the chains are built for every particle, so without the vector's bookkeeping).
    m_hull.resize(2 * rows + 2);
    Point* hull = m_hull.data();
    std::size_t k = 0;
    auto push = [hull, &k](Point p, std::size_t base) {
        if (k > base && hull[k - 1] == p)
            return;
        while (k >= base + 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    };
    for (std::size_t r = 0; r < rows; ++r)
        if (left[r] <= right[r])
            push({ right[r], top + int32_t(r) }, 0);
    const std::size_t base = k - 1;
    for (std::size_t r = rows; r-- > 0;)
        if (left[r] <= right[r])
            push({ left[r], top + int32_t(r) }, base);
    if (k > 1 && hull[k - 1] == hull[0])
        --k;
    m_hull.resize(k);
}

ShapeMeasures ShapeMeasurer::measure(const std::vector<Point>& contour)
{
    if (contour.empty())
        return {};
    buildHull(contour);
    return measureOnHull(contour);
}

ShapeMeasures ShapeMeasurer::measure(const std::vector<Point>& contour, const LengthChordFinder& finder)
{
    if (contour.size() < 2)
        return measure(contour);
    finder.hull(m_hull);
    return measureOnHull(contour);
}

ShapeMeasures ShapeMeasurer::measureOnHull(const std::vector<Point>& contour)
{
    ShapeMeasures m;
    const std::size_t n = contour.size();
    const Point* const c = contour.data();
    // The path's area and its step counts, in loops without a carried state so that they vectorise. The
    // code dy * 3 + dx of a step is odd for an axial step, even for a diagonal one and 0 for a repeated
    // point. A corner is a step whose code differs from the one before, the step before the first being
    // the last one; repeated points are skipped, which the plain count below does not do, so a path with
    // any is counted again step by step.
    const int32_t x0 = c[0].x, y0 = c[0].y; // the area about the first point keeps the products small
    int64_t twiceArea = 0;
    // x_i y_(i+1) - x_(i+1) y_i = x_i dy - y_i dx: with steps of at most one pixel each term is a sum of
    // coordinates, no product of two.
    for (std::size_t i = 0; i + 1 < n; ++i)
        twiceArea += (c[i].x - x0) * (c[i + 1].y - c[i].y) - (c[i].y - y0) * (c[i + 1].x - c[i].x);
    auto stepCode = [c](std::size_t i) { return (c[i + 1].y - c[i].y) * 3 + (c[i + 1].x - c[i].x); };
    const std::size_t s = n - 1; // steps
    int64_t diagonal = 0, corners = 0, repeated = 0;
    if (s > 0) {
        repeated = stepCode(0) == 0;
        diagonal = (stepCode(0) & 1) == 0;
        corners = stepCode(0) != stepCode(s - 1);
    }
    for (std::size_t i = 1; i < s; ++i) {
        const int code = stepCode(i), before = stepCode(i - 1);
        repeated += code == 0;
        diagonal += (code & 1) == 0;
        corners += code != before;
    }
    const int64_t moves = int64_t(s) - repeated;
    diagonal -= repeated; // 0 is even
    if (repeated > 0) {
        int previous = 0;
        for (std::size_t i = s; i-- > 0;)
            if ((previous = stepCode(i)) != 0)
                break;
        corners = 0;
        for (std::size_t i = 0; i < s; ++i) {
            const int code = stepCode(i);
            if (code == 0)
                continue;
            corners += code != previous;
            previous = code;
        }
    }
    ChainCounts chain;
    chain.axial = moves - diagonal;
    chain.diagonal = diagonal;
    chain.corners = corners;

    const int64_t steps = int64_t(n) - 1;
    const double area = double((std::abs(twiceArea) + steps) / 2 + 1);
    m.ecd = std::sqrt(4 * area / std::numbers::pi);

    const std::size_t h = m_hull.size();
    if (h <= 2) {
        // A pixel or a line of pixels one wide: its hull has no area to tell the shape of its ends, so
        // the pixel squares' hull stands for the object.
        const CaliperDiameters squares = caliperDiameters(m_hull, 1);
        m.feretMax = squares.max;
        m.feretMin = squares.min;
    } else {
        // Rotating calipers over the centre hull: its diameter, and the least width of the hull widened
        // by the square (across one of the hull's edges, or along an axis, the square's edges).
        int32_t minX = m_hull[0].x, maxX = minX, minY = m_hull[0].y, maxY = minY;
        for (const Point& p : m_hull) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // The least of (c + s (|ex| + |ey|))^2 / |e|^2 over the edges e, c the cross product of the edge and
        // its farthest vertex: compared as a fraction, one square root at the end.
        double bestNumerator = -1, bestDenominator = 1;
        int64_t diameter2 = 0;
        std::size_t from = 0, to = 0;
        std::size_t j = 1;
        for (std::size_t i = 0; i < h; ++i) {
            const Point a = m_hull[i];
            const std::size_t i1 = i + 1 == h ? 0 : i + 1;
            const Point b = m_hull[i1];
            // The farthest vertex from edge (a, b); the cross product with it is twice their triangle.
            int64_t far = cross(a, b, m_hull[j]);
            for (std::size_t j1 = j + 1 == h ? 0 : j + 1;; j1 = j + 1 == h ? 0 : j + 1) {
                const int64_t next = cross(a, b, m_hull[j1]);
                if (next <= far)
                    break;
                far = next;
                j = j1;
            }
            for (const std::size_t end : { i, i1 }) {
                const int64_t d2 = squaredDistance(m_hull[end], m_hull[j]);
                if (d2 > diameter2) {
                    diameter2 = d2;
                    from = end;
                    to = j;
                }
            }
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double across = double(far) + kFeretMinPixelSide * (std::abs(ex) + std::abs(ey));
            const double numerator = across * across, denominator = ex * ex + ey * ey;
            if (bestNumerator < 0 || numerator * bestDenominator < bestNumerator * denominator) {
                bestNumerator = numerator;
                bestDenominator = denominator;
            }
        }
        const double widened = std::min(std::sqrt(bestNumerator / bestDenominator),
            std::min(double(maxX - minX), double(maxY - minY)) + kFeretMinPixelSide);
        const double diameter = std::sqrt(double(diameter2));
        // The diameter's ends are the hull's extreme points along it.
        const double ux = (m_hull[to].x - m_hull[from].x) / diameter, uy = (m_hull[to].y - m_hull[from].y) / diameter;
        m.feretMax = diameter + capGapFrom(m_hull, to, ux, uy) + capGapFrom(m_hull, from, -ux, -uy);
        m.feretMin = std::min(m.feretMax, widened);
    }
    m.aspect = m.feretMax > 0 ? m.feretMin / m.feretMax : 0;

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
