#include "analysis/shape_measures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <numeric>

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
        while (m_nextDepth <= t) {
            m_done += (2 * m_lateral + m_slope * (m_nextDepth - m_depth)) / 2 * (m_nextDepth - m_depth);
            m_lateral += m_slope * (m_nextDepth - m_depth);
            m_depth = m_nextDepth;
            advance();
        }
        const double d = t - m_depth;
        return m_done + (m_lateral + m_slope * d / 2) * d;
    }

private:
    double lateral(Point p) const { return p.y * m_ux - p.x * m_uy; }

    // Steps to the next vertex: the side runs on at the slope to it, unless the depth stops growing there
    // (past the bottom) or the side has gone round the whole polygon; then it stays where it is.
    void advance()
    {
        if (m_walked++ < m_n) {
            m_at = m_forward ? (m_at + 1 == m_n ? 0 : m_at + 1) : (m_at == 0 ? m_n - 1 : m_at - 1);
            const Point p = m_hull[m_at];
            const double depth = m_topLevel - (p.x * m_ux + p.y * m_uy);
            if (depth >= m_depth) {
                const double lateralThere = lateral(p) - m_topLateral;
                m_slope = depth > m_depth ? (lateralThere - m_lateral) / (depth - m_depth) : 0;
                if (depth == m_depth)
                    m_lateral = lateralThere; // a flat top: the width starts at once
                m_nextDepth = depth;
                return;
            }
        }
        m_slope = 0;
        m_nextDepth = INFINITY;
    }

    const Point* m_hull;
    std::size_t m_n;
    std::size_t m_at;
    bool m_forward;
    double m_ux, m_uy;
    double m_topLevel;
    double m_topLateral;
    std::size_t m_walked = 0;
    double m_depth = 0; // the depth and lateral position of the vertex last passed
    double m_lateral = 0;
    double m_slope = 0; // lateral change per depth from there to the next vertex
    double m_nextDepth = 0;
    double m_done = 0; // the integral down to m_depth
};

// exp(-x) for 0 <= x <= kFeretCapCutoff, within 1e-8: exp(-j / 16) from a table times a Taylor polynomial
// of exp(-f) for the rest f = x - j / 16 < 1 / 16 (the library's exp was the larger part of the gap's
// cost).
double expMinus(double x)
{
    constexpr int kSteps = 16;
    constexpr int kEntries = int(kFeretCapCutoff) * kSteps + 2;
    static const auto table = [] {
        std::array<double, kEntries> t {};
        for (int j = 0; j < kEntries; ++j)
            t[std::size_t(j)] = std::exp(-double(j) / kSteps);
        return t;
    }();
    const int j = std::min(int(x * kSteps), kEntries - 1);
    const double f = x - double(j) * (1.0 / kSteps);
    return table[std::size_t(j)] * (1 + f * (-1 + f * (1.0 / 2 + f * (-1.0 / 6 + f * (1.0 / 24)))));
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

double clippedCapGap(const std::vector<Point>& hull, double ux, double uy)
{
    double top = -INFINITY;
    for (const Point& p : hull)
        top = std::max(top, p.x * ux + p.y * uy);
    std::vector<PointD> cap;
    double gap = 0;
    for (int k = 0; k < kFeretCapSteps; ++k) {
        const double level = top - (k + 0.5) * kFeretCapDepth / kFeretCapSteps;
        cap.clear();
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Point a = hull[i], b = hull[(i + 1) % hull.size()];
            const double da = a.x * ux + a.y * uy - level, db = b.x * ux + b.y * uy - level;
            if (da >= 0)
                cap.push_back({ double(a.x), double(a.y) });
            if ((da >= 0) != (db >= 0)) {
                const double t = da / (da - db);
                cap.push_back({ a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) });
            }
        }
        double twice = 0;
        for (std::size_t i = 0; i < cap.size(); ++i)
            twice += cap[i].x * cap[(i + 1) % cap.size()].y - cap[(i + 1) % cap.size()].x * cap[i].y;
        const double exponent = kFeretCapDensity * std::abs(twice) / 2;
        if (exponent > kFeretCapCutoff)
            break;
        gap += std::exp(-exponent);
    }
    return gap * kFeretCapDepth / kFeretCapSteps;
}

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

ShapeMeasures ShapeMeasurer::measure(const std::vector<Point>& contour)
{
    if (contour.empty())
        return {};
    if (contour.size() == 1) {
        m_hull.assign(1, contour[0]);
        return measureOnHull(contour, m_finder, 0, 0);
    }
    m_finder.find(contour.data(), contour.size() - 1);
    return measure(contour, m_finder);
}

ShapeMeasures ShapeMeasurer::measure(const std::vector<Point>& contour, const LengthChordFinder& finder)
{
    if (contour.size() < 2)
        return measure(contour);
    std::size_t from = 0, to = 0;
    finder.hull(m_hull, from, to);
    return measureOnHull(contour, finder, from, to);
}

namespace {

// The second moments of the pixels from the leftmost to the rightmost point of each row (kFeretBlendLength):
// the sums over each row's pixels in closed form, about the first row's left end so that they stay small.
struct RowMoments {
    double count = 0;
    double largest = 0; // the covariance's eigenvalues, each with 1 / 12 added
    double smallest = 0;
    int32_t minX = 0; // the least and largest x of the rows
    int32_t maxX = 0;
};

RowMoments rowMoments(const std::vector<LengthChordFinder::RowEnds>& rows)
{
    // A row of k pixels centred on m adds k to the count, k m to the sum of x and k (m^2 + (k^2 - 1) / 12)
    // to that of x^2; a row without points (min > max) has k <= 0 and adds nothing. With s = 2 m, an
    // integer, the sums are kept as integers: 2 sum(x), 12 sum(x^2) = sum(3 k s^2 + k^3 - k) and 2 sum(x y).
    const int64_t x0 = rows[0].min;
    int64_t count = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int32_t minX = rows[0].min, maxX = rows[0].max;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        minX = std::min(minX, rows[i].min);
        maxX = std::max(maxX, rows[i].max);
        const int64_t left = rows[i].min, right = rows[i].max, y = int64_t(i);
        const int64_t k = std::max<int64_t>(0, right - left + 1), s = left + right - 2 * x0;
        count += k;
        sx += k * s;
        sy += k * y;
        sxx += k * (3 * s * s + k * k - 1);
        syy += k * y * y;
        sxy += k * s * y;
    }
    const double n = double(count), inverse = 1 / n, mx = double(sx) * inverse / 2, my = double(sy) * inverse;
    const double cxx = double(sxx) * inverse / 12 - mx * mx, cyy = double(syy) * inverse - my * my;
    const double cxy = double(sxy) * inverse / 2 - mx * my;
    const double spread = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
    return { n, std::max(0.0, (cxx + cyy) / 2 + spread) + 1.0 / 12, std::max(0.0, (cxx + cyy) / 2 - spread) + 1.0 / 12,
        minX, maxX };
}

} // namespace

ShapeMeasures ShapeMeasurer::measureOnHull(
    const std::vector<Point>& contour, const LengthChordFinder& finder, std::size_t from, std::size_t to)
{
    ShapeMeasures m;
    const std::size_t n = contour.size();
    const Point* const c = contour.data();
    // The path's area and its step counts, in loops without a carried state so that they vectorise. The
    // code dy * 3 + dx of a step is odd for an axial step, even for a diagonal one and 0 for a repeated
    // point. A corner is a step whose code differs from the one before, the step before the first being
    // the last one; repeated points are skipped, which the plain count below does not do, so a path with
    // any is counted again step by step.
    // Twice the area is the sum of (x_i + x_(i+1)) (y_(i+1) - y_i) over the closed path (trapezoids down to
    // a vertical line, here x = x0, the first point's, which keeps the terms small): one product per step.
    // On a closed path of s unit steps |x_i - x0| <= s / 2, so a term is at most s + 1 and the sum fits
    // an int32_t, so that the loop works on four steps at once, while s (s + 1) does.
    const int32_t x0 = c[0].x;
    auto stepCode = [c](std::size_t i) { return (c[i + 1].y - c[i].y) * 3 + (c[i + 1].x - c[i].x); };
    const std::size_t s = n - 1; // steps
    int64_t twiceArea = 0;
    int32_t diagonal = 0, corners = 0, repeated = 0;
    auto sums = [&]<typename Area>(Area) {
        Area area = 0;
        if (s > 0) {
            area = Area(c[0].x + c[1].x - 2 * x0) * Area(c[1].y - c[0].y);
            repeated = stepCode(0) == 0;
            diagonal = (stepCode(0) & 1) == 0;
            corners = stepCode(0) != stepCode(s - 1);
        }
        for (std::size_t i = 1; i < s; ++i) {
            const int code = stepCode(i), before = stepCode(i - 1);
            area += Area(c[i].x + c[i + 1].x - 2 * x0) * Area(c[i + 1].y - c[i].y);
            repeated += code == 0;
            diagonal += (code & 1) == 0;
            corners += code != before;
        }
        twiceArea = area;
    };
    if (s < 46000)
        sums(int32_t());
    else
        sums(int64_t());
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
        // the pixel squares' hull stands for the object; but the length of a line of pixels is the
        // distance of its end centres plus one step s of the line (the smallest lattice vector along
        // it): the next centre on either side lies outside, so each end reaches past its last centre
        // by somewhere between 0 and s, s / 2 on average. (The squares' diagonal reads an axial line
        // long by its width.)
        const CaliperDiameters squares = caliperDiameters(m_hull, 1);
        m.feretMax = squares.max;
        m.feretMin = squares.min;
        if (h == 2) {
            const int64_t dx = std::abs(int64_t(m_hull[1].x) - m_hull[0].x);
            const int64_t dy = std::abs(int64_t(m_hull[1].y) - m_hull[0].y);
            const double length = std::hypot(double(dx), double(dy));
            m.feretMax = length * (1 + 1.0 / double(std::gcd(dx, dy)));
            m.feretMin = std::min(m.feretMin, m.feretMax);
        }
    } else {
        // Rotating calipers over the centre hull for its least width, across one of its edges; the
        // diameter is the longest pair LengthChordFinder::hull names.
        // The least of c^2 / |e|^2 over the edges e, c the cross product of the edge and its farthest
        // vertex: compared as a fraction, one square root at the end.
        double bestNumerator = INFINITY, bestDenominator = 1;
        int64_t bestEx = 1, bestEy = 0;
        const int64_t diameter2 = squaredDistance(m_hull[from], m_hull[to]);
        // The hull twice over, so that neither caliper wraps round: edge i runs from H[i] to H[i + 1] and
        // its farthest vertex j stays in i + 1 .. i + h - 1.
        m_hull.resize(2 * h);
        std::copy_n(m_hull.begin(), h, m_hull.begin() + std::ptrdiff_t(h));
        const Point* const H = m_hull.data();
        std::size_t j = 1;
        for (std::size_t i = 0; i < h; ++i) {
            const Point a = H[i];
            const Point b = H[i + 1];
            // The farthest vertex from edge (a, b); the cross product with it is twice their triangle.
            const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
            auto across = [&](Point p) { return ex * (int64_t(p.y) - a.y) - ey * (int64_t(p.x) - a.x); };
            j = std::max(j, i + 1);
            int64_t far = across(H[j]);
            for (int64_t next = across(H[j + 1]); next > far; next = across(H[j + 1])) {
                far = next;
                ++j;
            }
            const double numerator = double(far) * double(far), denominator = double(ex * ex + ey * ey);
            const bool less = numerator * bestDenominator < bestNumerator * denominator;
            bestNumerator = less ? numerator : bestNumerator;
            bestDenominator = less ? denominator : bestDenominator;
            bestEx = less ? ex : bestEx;
            bestEy = less ? ey : bestEy;
        }
        m_hull.resize(h);
        // The bounding box is that of the rows.
        const RowMoments moments = rowMoments(finder.rows());
        // The narrowest edge's normal, towards its farthest vertex.
        const double edgeLength = std::sqrt(bestDenominator), nx = -double(bestEy) / edgeLength,
                     ny = double(bestEx) / edgeLength;
        const double hullWidth
            = std::min(std::sqrt(bestNumerator / bestDenominator) + clippedCapGap(m_hull, nx, ny)
                      + clippedCapGap(m_hull, -nx, -ny),
                  std::min(double(moments.maxX - moments.minX), double(finder.rows().size() - 1)) + 1)
            + kFeretMinEndOffset;
        const double diameter = std::sqrt(double(diameter2));
        // The diameter's ends are the hull's extreme points along it.
        const double ux = (m_hull[to].x - m_hull[from].x) / diameter, uy = (m_hull[to].y - m_hull[from].y) / diameter;
        const double deficit = 1
            - moments.count / (4 * std::numbers::pi * std::sqrt(moments.largest * moments.smallest))
            - 1 / moments.count;
        const double fromHull = diameter + capGapFrom(m_hull, to, ux, uy) + capGapFrom(m_hull, from, -ux, -uy)
            + kFeretEndOffset + kFeretCornerGap * std::clamp(deficit / kFeretCornerDeficit, 0.0, 1.0);
        const double fromMoments = 4 * std::sqrt(moments.largest);
        // H / L, L the length at which the two errors are alike, shorter with corners.
        const double r = fromHull * (1 + kFeretBlendCorner * std::clamp(deficit / kFeretBlendDeficit, 0.0, 1.0))
            / kFeretBlendLength;
        m.feretMax = fromHull + (fromMoments - fromHull) / (1 + r * r);
        const double widthFromMoments = 4 * std::sqrt(std::max(0.0, moments.smallest - kFeretMinMomentShrink));
        const double rw = hullWidth * (1 + kFeretMinBlendCorner * std::clamp(deficit / kFeretMinBlendDeficit, 0.0, 1.0))
            / kFeretMinBlendLength;
        m.feretMin = std::min(m.feretMax, hullWidth + (widthFromMoments - hullWidth) / (1 + rw * rw));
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

std::array<double, 6> shapeMeasureValues(const ShapeMeasures& m)
{
    return { m.ecd, m.feretMax, m.feretMin, m.perimeter, m.circularity, m.aspect };
}

std::string shapeMeasureText(const ShapeMeasures& m, std::size_t i)
{
    char buffer[400]; // room for any double in fixed notation
    const auto written = std::to_chars(
        buffer, buffer + sizeof buffer, shapeMeasureValues(m)[i], std::chars_format::fixed, kShapeMeasureDecimals[i]);
    return std::string(buffer, written.ptr);
}

void appendShapeMeasures(std::string& csv, const ShapeMeasures& m)
{
    for (std::size_t i = 0; i < kShapeMeasureColumns.size(); ++i) {
        csv += ',';
        csv += shapeMeasureText(m, i);
    }
}

std::string shapeMeasuresCsv(const ShapeRows& shapes)
{
    std::string csv = "n";
    for (const char* column : kShapeMeasureColumns) {
        csv += ',';
        csv += column;
    }
    csv += '\n';
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        csv += std::to_string(i + 1);
        appendShapeMeasures(csv, shapes[i]);
        csv += '\n';
    }
    return csv;
}

} // namespace sift
