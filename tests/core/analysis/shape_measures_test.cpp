#include "analysis/binary_contours.h"
#include "analysis/flour_analysis.h"
#include "analysis/shape_measures.h"
#include "rendered_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

using namespace sift;
using namespace sift::test;

namespace {

// Literal references: every pair of points, every direction an edge can take.
struct WidenedCorner {
    double x, y;
};

std::vector<WidenedCorner> widenedCorners(const std::vector<Point>& points, double side)
{
    std::vector<WidenedCorner> out;
    for (const Point& p : points)
        for (const double dy : { -side / 2, side / 2 })
            for (const double dx : { -side / 2, side / 2 })
                out.push_back({ p.x + dx, p.y + dy });
    return out;
}

double literalMax(const std::vector<WidenedCorner>& c)
{
    double best = 0;
    for (const auto& p : c)
        for (const auto& q : c)
            best = std::max(best, std::hypot(p.x - q.x, p.y - q.y));
    return best;
}

// Least width over the directions normal to every line through two points (the smallest width of a
// convex set is taken across one of its edges).
double literalMin(const std::vector<WidenedCorner>& c)
{
    double best = INFINITY;
    for (const auto& p : c)
        for (const auto& q : c) {
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            if (len == 0)
                continue;
            const double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
            double lo = INFINITY, hi = -INFINITY;
            for (const auto& r : c) {
                lo = std::min(lo, r.x * nx + r.y * ny);
                hi = std::max(hi, r.x * nx + r.y * ny);
            }
            best = std::min(best, hi - lo);
        }
    return best;
}

bool literalOnHull(const std::vector<Point>& hull, Point p)
{
    const std::size_t n = hull.size();
    if (n == 1)
        return p == hull[0];
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = hull[i], b = hull[(i + 1) % n];
        const int64_t c = (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(p.x) - a.x);
        if (c < 0 && n > 2)
            return false;
        if (n == 2 && c != 0)
            return false;
    }
    return true;
}

// The pixels inside an outer contour: everything in its bounding box that the background outside cannot
// reach by 4-neighbour steps around the contour cells.
int64_t literalEnclosed(const std::vector<Point>& contour)
{
    int x0 = contour[0].x, x1 = x0, y0 = contour[0].y, y1 = y0;
    for (const Point& p : contour) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const int w = x1 - x0 + 3, h = y1 - y0 + 3;
    std::vector<int> cell(std::size_t(w * h), 0); // 1 contour, 2 outside
    for (const Point& p : contour)
        cell[std::size_t((p.y - y0 + 1) * w + (p.x - x0 + 1))] = 1;
    std::vector<int> stack = { 0 };
    cell[0] = 2;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % w, y = at / w;
        const int next[4][2] = { { x + 1, y }, { x - 1, y }, { x, y + 1 }, { x, y - 1 } };
        for (const auto& [nx, ny] : next)
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && cell[std::size_t(ny * w + nx)] == 0) {
                cell[std::size_t(ny * w + nx)] = 2;
                stack.push_back(ny * w + nx);
            }
    }
    return std::count_if(cell.begin(), cell.end(), [](int c) { return c != 2; });
}

// The expected end gap by clipping the polygon at every sample depth and measuring the cap's area.
double literalCapGap(const std::vector<Point>& hull, double ux, double uy)
{
    double top = -INFINITY;
    for (const Point& p : hull)
        top = std::max(top, p.x * ux + p.y * uy);
    double gap = 0;
    for (int k = 0; k < kFeretCapSteps; ++k) {
        const double level = top - (k + 0.5) * kFeretCapDepth / kFeretCapSteps;
        std::vector<std::pair<double, double>> cap;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Point a = hull[i], b = hull[(i + 1) % hull.size()];
            const double da = a.x * ux + a.y * uy - level, db = b.x * ux + b.y * uy - level;
            if (da >= 0)
                cap.push_back({ a.x, a.y });
            if ((da >= 0) != (db >= 0)) {
                const double t = da / (da - db);
                cap.push_back({ a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) });
            }
        }
        double twice = 0;
        for (std::size_t i = 0; i < cap.size(); ++i)
            twice += cap[i].first * cap[(i + 1) % cap.size()].second - cap[(i + 1) % cap.size()].first * cap[i].second;
        const double exponent = kFeretCapDensity * std::abs(twice) / 2;
        if (exponent > kFeretCapCutoff)
            break;
        gap += std::exp(-exponent);
    }
    return gap * kFeretCapDepth / kFeretCapSteps;
}

// The moments of the pixels that lie in a row of the contour between its leftmost and rightmost point
// there, summed pixel by pixel: the count, the covariance's eigenvalues (each with 1 / 12 added) and the
// area's deficit from the moments' ellipse.
struct LiteralMoments {
    double n = 0, l1 = 0, l2 = 0, deficit = 0;
};
LiteralMoments literalMoments(const std::vector<Point>& contour)
{
    std::map<int, std::pair<int, int>> rows;
    for (const Point& p : contour) {
        auto [it, fresh] = rows.try_emplace(p.y, p.x, p.x);
        it->second.first = std::min(it->second.first, p.x);
        it->second.second = std::max(it->second.second, p.x);
    }
    std::vector<std::pair<double, double>> pixels;
    for (const auto& [y, ends] : rows)
        for (int x = ends.first; x <= ends.second; ++x)
            pixels.push_back({ x, y });
    const double n = double(pixels.size());
    double mx = 0, my = 0;
    for (const auto& [x, y] : pixels) {
        mx += x / n;
        my += y / n;
    }
    double cxx = 1.0 / 12, cyy = 1.0 / 12, cxy = 0;
    for (const auto& [x, y] : pixels) {
        cxx += (x - mx) * (x - mx) / n;
        cyy += (y - my) * (y - my) / n;
        cxy += (x - mx) * (y - my) / n;
    }
    // The roots of l^2 - (cxx + cyy) l + cxx cyy - cxy^2.
    const double root = std::sqrt((cxx + cyy) * (cxx + cyy) - 4 * (cxx * cyy - cxy * cxy));
    const double l1 = (cxx + cyy + root) / 2, l2 = (cxx + cyy - root) / 2;
    return { n, l1, l2, std::max(0.0, 1 - n / (4 * std::numbers::pi * std::sqrt(l1 * l2)) - 1 / n) };
}

// The largest Feret diameter from the hull's diameter plus both cap gaps, hullPlusGaps, and the moments.
double literalFeretMax(const std::vector<Point>& contour, double hullPlusGaps)
{
    const LiteralMoments m = literalMoments(contour);
    const double h = hullPlusGaps + kFeretEndOffset + kFeretCornerGap * std::min(1.0, m.deficit / kFeretCornerDeficit);
    const double r = h * (1 + kFeretBlendCorner * std::min(1.0, m.deficit / kFeretBlendDeficit)) / kFeretBlendLength;
    return h + (4 * std::sqrt(m.l1) - h) / (1 + r * r);
}

// The smallest Feret diameter before the cap at the largest one, for each edge of the hull (at least
// three vertices) at which its width is least: the width plus the cap gaps on both sides, or the rows'
// extent, blended with the moments' width.
std::vector<double> literalFeretMins(const std::vector<Point>& contour, const std::vector<Point>& hull)
{
    std::vector<double> widths;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Point a = hull[i], b = hull[(i + 1) % hull.size()];
        const double ex = b.x - a.x, ey = b.y - a.y, e = std::hypot(ex, ey);
        double far = 0;
        for (const Point& v : hull)
            far = std::max(far, std::abs(ex * (v.y - a.y) - ey * (v.x - a.x)) / e);
        widths.push_back(far);
    }
    const double least = *std::min_element(widths.begin(), widths.end());
    int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const Point& p : contour) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const LiteralMoments m = literalMoments(contour);
    std::vector<double> out;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        if (widths[i] > least + 1e-9)
            continue;
        const Point a = hull[i], b = hull[(i + 1) % hull.size()];
        const double e = std::hypot(b.x - a.x, b.y - a.y), nx = -(b.y - a.y) / e, ny = (b.x - a.x) / e;
        const double w = std::min(widths[i] + literalCapGap(hull, nx, ny) + literalCapGap(hull, -nx, -ny),
                             double(std::min(maxX - minX, maxY - minY)) + 1)
            + kFeretMinEndOffset;
        const double r
            = w * (1 + kFeretMinBlendCorner * std::min(1.0, m.deficit / kFeretMinBlendDeficit)) / kFeretMinBlendLength;
        out.push_back(w + (4 * std::sqrt(std::max(0.0, m.l2 - kFeretMinMomentShrink)) - w) / (1 + r * r));
    }
    return out;
}

} // namespace

// Random point clouds: the hull holds every point, its vertices are points of the set with strictly
// convex turns, and the calipers find the literal largest and smallest diameters, widened or not.
TEST(ShapeMeasures, HullAndCalipersMatchTheLiteralOnes)
{
    std::mt19937 rng(515);
    std::vector<Point> hull;
    for (int i = 0; i < 600; ++i) {
        const int count = std::uniform_int_distribution<int>(1, 25)(rng);
        const int spread = std::uniform_int_distribution<int>(0, 12)(rng);
        std::vector<Point> points;
        const bool line = i % 10 == 0;
        for (int k = 0; k < count; ++k) {
            const int t = std::uniform_int_distribution<int>(-spread, spread)(rng);
            points.push_back(
                line ? Point { t, 2 * t } : Point { t, std::uniform_int_distribution<int>(-spread, spread)(rng) });
        }
        SCOPED_TRACE("case " + std::to_string(i));
        convexHull(points, hull);
        ASSERT_FALSE(hull.empty());
        for (const Point& p : points)
            ASSERT_TRUE(literalOnHull(hull, p));
        for (std::size_t k = 0; hull.size() > 2 && k < hull.size(); ++k) {
            const Point a = hull[k], b = hull[(k + 1) % hull.size()], c = hull[(k + 2) % hull.size()];
            ASSERT_GT((int64_t(b.x) - a.x) * (c.y - a.y) - (int64_t(b.y) - a.y) * (c.x - a.x), 0);
        }
        for (const double side : { 0.0, 0.4, 1.0 }) {
            const CaliperDiameters d = caliperDiameters(hull, side);
            const auto corners = widenedCorners(points, side);
            EXPECT_NEAR(d.max, literalMax(corners), 1e-9) << "side " << side;
            EXPECT_NEAR(d.min, std::isinf(literalMin(corners)) ? 0 : literalMin(corners), 1e-9) << "side " << side;
            EXPECT_NEAR(std::hypot(d.maxToX - d.maxFromX, d.maxToY - d.maxFromY), d.max, 1e-9);
        }
    }
}

// Contours traced by the engine from random blobs: the step counts and the enclosed pixels against
// literal counts, and the measures against the plain functions they are made of.
TEST(ShapeMeasures, ChainCountsAreaAndMeasuresMatchTheLiteralOnes)
{
    std::mt19937 rng(99);
    const Picture picture = randomBinaryPicture(rng, 300, 200, 0.45);
    ParticleMap map = ParticleMap::fromBit1(picture, true);
    TraceCollector collector;
    NullProgress progress;
    scanMap(map, kBinaryMapRules, 0, collector, progress);
    ASSERT_GT(collector.particles.size(), 100u);
    ShapeMeasurer measurer;
    std::vector<Point> hull;
    for (const TracedParticle& p : collector.particles) {
        ChainCounts literal;
        std::vector<std::pair<int, int>> steps;
        for (std::size_t i = 0; i + 1 < p.contour.size(); ++i) {
            const int dx = p.contour[i + 1].x - p.contour[i].x, dy = p.contour[i + 1].y - p.contour[i].y;
            (std::abs(dx) + std::abs(dy) == 1 ? literal.axial : literal.diagonal)++;
            steps.push_back({ dx, dy });
        }
        for (std::size_t i = 0; i < steps.size(); ++i)
            literal.corners += steps[i] != steps[(i + 1) % steps.size()];
        EXPECT_EQ(chainCounts(p.contour), literal);
        const int64_t enclosed = literalEnclosed(p.contour);
        EXPECT_EQ(enclosedPixelCount(p.contour), enclosed);

        const ShapeMeasures m = measurer.measure(p.contour);
        EXPECT_NEAR(m.ecd, std::sqrt(4 * double(enclosed) / std::numbers::pi), 1e-12);
        convexHull(p.contour, hull);
        if (hull.size() == 1) {
            EXPECT_NEAR(m.feretMax, caliperDiameters(hull, 1).max, 1e-12);
            EXPECT_NEAR(m.feretMin, caliperDiameters(hull, 1).min, 1e-12);
        } else if (hull.size() == 2) {
            // A line: its length and one step along it (the step's length is the length over the number
            // of steps, the greatest common divisor of |dx| and |dy|).
            const int dx = std::abs(hull[1].x - hull[0].x), dy = std::abs(hull[1].y - hull[0].y);
            int steps = std::max(dx, dy);
            while (steps > 1 && (dx % steps != 0 || dy % steps != 0))
                --steps;
            EXPECT_NEAR(m.feretMax, std::hypot(dx, dy) * (1 + 1.0 / steps), 1e-12);
            EXPECT_NEAR(m.feretMin, caliperDiameters(hull, 1).min, 1e-12);
        } else {
            // One of the vertex pairs at the diameter is taken (which one, the start-turned contour below
            // checks does not depend on where the contour starts).
            const double diameter = caliperDiameters(hull, 0).max;
            bool matched = false;
            for (const Point& a : hull)
                for (const Point& b : hull)
                    if (std::abs(std::sqrt(double(squaredDistance(a, b))) - diameter) < 1e-12) {
                        const double ux = (b.x - a.x) / diameter, uy = (b.y - a.y) / diameter;
                        const double hullPlusGaps
                            = diameter + literalCapGap(hull, ux, uy) + literalCapGap(hull, -ux, -uy);
                        matched |= std::abs(literalFeretMax(p.contour, hullPlusGaps) - m.feretMax) < 1e-4;
                    }
            EXPECT_TRUE(matched) << m.feretMax;
            // Within 0.001 px: on a hull of integer points a cap's exponent can land exactly on
            // kFeretCapCutoff, where the two sums, over the hull from different starts, may stop a step apart
            // (exp(-kFeretCapCutoff) / 2 = 0.00046 px).
            bool minMatched = false;
            for (const double w : literalFeretMins(p.contour, hull))
                minMatched |= std::abs(std::min(m.feretMax, w) - m.feretMin) < 1e-3;
            EXPECT_TRUE(minMatched) << m.feretMin;
        }
        const double perimeter = 0.98 * double(literal.axial) + 1.406 * double(literal.diagonal)
            - 0.091 * double(literal.corners) + std::numbers::pi;
        EXPECT_NEAR(m.perimeter, steps.empty() ? std::numbers::pi * m.ecd : perimeter, 1e-9);
        EXPECT_NEAR(
            m.circularity, std::min(1.0, 4 * std::numbers::pi * double(enclosed) / (m.perimeter * m.perimeter)), 1e-12);
        EXPECT_NEAR(m.aspect, m.feretMin / m.feretMax, 1e-12);

        // The same closed path started from its middle point (not the topmost row) measures the same.
        if (p.contour.size() > 2) {
            std::vector<Point> turned(p.contour.begin() + std::ptrdiff_t(p.contour.size() / 2), p.contour.end() - 1);
            turned.insert(turned.end(), p.contour.begin(), p.contour.begin() + std::ptrdiff_t(p.contour.size() / 2));
            turned.push_back(turned.front());
            const ShapeMeasures t = measurer.measure(turned);
            EXPECT_NEAR(t.ecd, m.ecd, 1e-12);
            EXPECT_NEAR(t.perimeter, m.perimeter, 1e-9);
            EXPECT_NEAR(t.feretMin, m.feretMin, 1e-9);
            EXPECT_NEAR(t.feretMax, m.feretMax, 1e-12);
        }
    }
}

TEST(ShapeMeasures, SmallParticles)
{
    ShapeMeasurer measurer;
    // A lone pixel is its square.
    const ShapeMeasures one = measurer.measure({ { 5, 5 } });
    EXPECT_NEAR(one.feretMax, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(one.feretMin, 1, 1e-12);
    EXPECT_NEAR(one.ecd, std::sqrt(4 / std::numbers::pi), 1e-12);
    EXPECT_NEAR(one.perimeter, std::numbers::pi * one.ecd, 1e-12);
    EXPECT_NEAR(one.circularity, 1, 1e-12);
    // A row of five pixels, traced there and back: five long, one wide.
    const std::vector<Point> row
        = { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 }, { 1, 1 } };
    const ShapeMeasures line = measurer.measure(row);
    EXPECT_NEAR(line.feretMax, 5, 1e-12);
    EXPECT_NEAR(line.feretMin, 1, 1e-12);
    EXPECT_NEAR(line.aspect, 0.2, 1e-12);
    // A diagonal line of three: two steps of sqrt(2) and one more.
    const ShapeMeasures diagonal = measurer.measure({ { 1, 1 }, { 2, 2 }, { 3, 3 }, { 2, 2 }, { 1, 1 } });
    EXPECT_NEAR(diagonal.feretMax, 3 * std::sqrt(2.0), 1e-12);
    // 0.98 * 8 axial steps - 0.091 * 2 corners + pi
    EXPECT_NEAR(line.perimeter, 0.98 * 8 - 0.091 * 2 + std::numbers::pi, 1e-12);
    EXPECT_LE(line.circularity, 1);
}

// Shapes of known size rendered and traced by the engine: the measures against the true ones, overall
// and by length band. The seeds are none the estimator's constants were chosen on.
TEST(ShapeMeasures, AccuracyOnRenderedShapes)
{
    ShapeMeasurer measurer;
    const double bands[] = { 3, 5, 7, 10, 20, 40, 80 };
    constexpr std::size_t kBands = std::size(bands) - 1;
    // Every configuration pooled: the figures the README quotes.
    std::vector<double> allFeret, allFeret20, allFeretMin, allEcd, allPerimeter10, allOldLength;
    const auto pool = [](std::vector<double>& to, const std::vector<double>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    for (const uint32_t seed : { 90210u, 31337u })
        for (const double minAspect : { 0.3, 0.5 }) {
            std::mt19937 rng(seed);
            std::vector<RenderedShape> shapes;
            for (int picture = 0; picture < 3; ++picture) {
                auto more = renderAndTrace(rng, 40, 40, 100, 3, 80, minAspect);
                shapes.insert(shapes.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            }
            ASSERT_GT(shapes.size(), 4500u);
            std::vector<double> feret, feret20, feretMin, ecd, perimeter10, oldLength;
            std::vector<double> band[kBands], bandSigned[kBands];
            std::vector<double> minSigned3to5, minSigned5to10; // least width's signed errors of small particles
            std::vector<Point> hull;
            for (const RenderedShape& r : shapes) {
                const ShapeMeasures m = measurer.measure(r.particle.contour);
                const double signedError = m.feretMax / r.shape.feretMax - 1;
                const double e = std::abs(signedError);
                feret.push_back(e);
                if (r.shape.feretMax > 20)
                    feret20.push_back(e);
                std::size_t b = 0;
                while (b + 1 < kBands && r.shape.feretMax >= bands[b + 1])
                    ++b;
                band[b].push_back(e);
                bandSigned[b].push_back(signedError);
                feretMin.push_back(std::abs(m.feretMin / r.shape.feretMin - 1));
                if (r.shape.feretMax < 5)
                    minSigned3to5.push_back(m.feretMin / r.shape.feretMin - 1);
                else if (r.shape.feretMax < 10)
                    minSigned5to10.push_back(m.feretMin / r.shape.feretMin - 1);
                ecd.push_back(std::abs(m.ecd / std::sqrt(4 * r.shape.area / std::numbers::pi) - 1));
                if (r.shape.feretMax > 10)
                    perimeter10.push_back(std::abs(m.perimeter / r.shape.perimeter - 1));
                convexHull(r.particle.contour, hull);
                oldLength.push_back(std::abs(caliperDiameters(hull, 0).max / r.shape.feretMax - 1));
            }
            std::printf(
                "seed %u, aspect %.1f..1, %zu shapes: max Feret median %.2f %% p95 %.2f %%, over 20 px median %.2f %%; "
                "min Feret median %.2f %%; ECD median %.2f %%; perimeter over 10 px median %.2f %% p95 %.2f %%; "
                "centre hull alone: max Feret median %.2f %%\n",
                seed, minAspect, shapes.size(), 100 * quantile(feret, .5), 100 * quantile(feret, .95),
                100 * quantile(feret20, .5), 100 * quantile(feretMin, .5), 100 * quantile(ecd, .5),
                100 * quantile(perimeter10, .5), 100 * quantile(perimeter10, .95), 100 * quantile(oldLength, .5));
            std::printf("  max Feret by length: band, shapes, median |error|, p95 |error|, median signed error\n");
            for (std::size_t b = 0; b < kBands; ++b)
                std::printf("  %2.0f..%2.0f px %5zu %6.2f %% %6.2f %% %+6.2f %%\n", bands[b], bands[b + 1],
                    band[b].size(), 100 * quantile(band[b], .5), 100 * quantile(band[b], .95),
                    100 * quantile(bandSigned[b], .5));
            EXPECT_LT(quantile(feret20, .5), 0.01);
            EXPECT_LT(quantile(ecd, .5), 0.02);
            EXPECT_LT(quantile(perimeter10, .5), 0.03);
            EXPECT_LT(quantile(feretMin, .5), 0.03);
            // The least width of small particles: no bias beyond 3 % (it read 19 % short at 3 to 5 px).
            std::printf("  min Feret median signed error: 3..5 px %+.2f %%, 5..10 px %+.2f %%\n",
                100 * quantile(minSigned3to5, .5), 100 * quantile(minSigned5to10, .5));
            EXPECT_LT(std::abs(quantile(minSigned3to5, .5)), 0.03);
            EXPECT_LT(std::abs(quantile(minSigned5to10, .5)), 0.03);
            // Over the whole range the particles under 10 px hold the figures at 1.3 to 1.55 % median and 12
            // to 14.5 % at the 95th percentile (the aim is 1.5 % and 10 %; no estimator from the pixels alone
            // gets under about 1.5 % and 11.5 % for aspects from 0.3, as `bench_feret_research oracle`
            // shows); these bounds catch a step back.
            EXPECT_LT(quantile(feret, .5), 0.016);
            EXPECT_LT(quantile(feret, .95), 0.15);
            pool(allFeret, feret);
            pool(allFeret20, feret20);
            pool(allFeretMin, feretMin);
            pool(allEcd, ecd);
            pool(allPerimeter10, perimeter10);
            pool(allOldLength, oldLength);
        }

    // The README quotes this sentence word for word (its line breaks aside): run the test to renew it.
    char quoted[600];
    std::snprintf(quoted, sizeof quoted,
        "Against %zu rendered ellipses and polygons at random angles, lengths log-uniform over 3–80 px, aspect "
        "0.3–1 or 0.5–1 (`ShapeMeasures.AccuracyOnRenderedShapes` prints these): max Feret median error %.1f %% "
        "(95th percentile %.1f %%; over 20 px %.1f %%), min Feret %.1f %%, ECD %.1f %%, perimeter over 10 px %.1f %% "
        "(p95 %.1f %%); the centre hull alone reads %.1f %% short.",
        allFeret.size(), 100 * quantile(allFeret, .5), 100 * quantile(allFeret, .95), 100 * quantile(allFeret20, .5),
        100 * quantile(allFeretMin, .5), 100 * quantile(allEcd, .5), 100 * quantile(allPerimeter10, .5),
        100 * quantile(allPerimeter10, .95), 100 * quantile(allOldLength, .5));
    std::printf("README: %s\n", quoted);
    std::ifstream in(std::filesystem::path(SIFTLAB_TEST_DATA) / ".." / ".." / "README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::string readme, word;
    while (in >> word)
        readme += (readme.empty() ? "" : " ") + word;
    EXPECT_NE(readme.find(quoted), std::string::npos) << "the README's accuracy figures differ from: " << quoted;
}

// The flour analysis and the binary contours with extended measures: the table and pictures as without
// them, and one set of shape measures per numbered particle, those of its contour and fill.
TEST(ShapeMeasures, EnginesComputeThemBesideTheirRows)
{
    std::mt19937 rng(1515);
    for (int i = 0; i < 40; ++i) {
        const Picture picture = randomBinaryPicture(rng, std::uniform_int_distribution<int>(20, 120)(rng),
            std::uniform_int_distribution<int>(10, 80)(rng), std::uniform_real_distribution<double>(0.2, 0.6)(rng));
        DisplayOptions display;
        display.backgroundIsBlack = i % 3 != 0;
        const int filter = std::uniform_int_distribution<int>(0, 12)(rng);
        SCOPED_TRACE("case " + std::to_string(i));
        NullProgress progress;
        const FlourResult standard = run(FlourParams { filter }, picture, display, progress);
        const FlourResult extended
            = run(FlourParams { filter }, picture, display, progress, Drawing::Pictures, Measures::Extended);
        ASSERT_EQ(extended.outcome, standard.outcome);
        EXPECT_TRUE(standard.shapes.empty());
        if (standard.outcome != AnalysisOutcome::Done)
            continue;
        EXPECT_EQ(extended.particles, standard.particles);
        EXPECT_TRUE(extended.numbersPicture == standard.numbersPicture);
        ASSERT_EQ(extended.shapes.size(), standard.particles.size());

        ParticleMap map = ParticleMap::fromBit1(picture, display.backgroundIsBlack);
        TraceCollector collector;
        scanMap(map, kBinaryMapRules, filter, collector, progress);
        ShapeRows expected;
        ShapeMeasurer measurer;
        for (const TracedParticle& p : collector.particles)
            if (p.contour.size() >= 2)
                expected.push_back(measurer.measure(p.contour));
        EXPECT_EQ(extended.shapes, expected);

        const ContourResult contours
            = run(BinaryContoursParams { filter }, picture, display, progress, Measures::Extended);
        EXPECT_EQ(contours.shapes, expected);
    }
}
