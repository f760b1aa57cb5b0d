#include "analysis/flour_analysis.h"
#include "analysis/binary_contours.h"
#include "analysis/shape_measures.h"
#include "rendered_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>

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

// Contours traced by the engine from random blobs: the step counts and the pixel area against
// literal counts.
TEST(ShapeMeasures, ChainCountsAndPixelArea)
{
    std::mt19937 rng(99);
    const Picture picture = randomBinaryPicture(rng, 300, 200, 0.45);
    ParticleMap map = ParticleMap::fromBit1(picture, true);
    std::vector<int> before(map.data(), map.data() + std::size_t(map.width()) * std::size_t(map.height()));
    TraceCollector collector;
    NullProgress progress;
    scanMap(map, kBinaryMapRules, 0, collector, progress);
    ASSERT_GT(collector.particles.size(), 100u);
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
        const std::set<std::pair<int, int>> distinct = [&] {
            std::set<std::pair<int, int>> s;
            for (const Point& q : p.contour)
                s.insert({ q.x, q.y });
            return s;
        }();
        EXPECT_EQ(particlePixelArea(p.contour, p.fillCount), p.fillCount + int64_t(distinct.size()));
    }
}

TEST(ShapeMeasures, SmallParticles)
{
    ShapeMeasurer measurer;
    // A lone pixel is its square.
    const ShapeMeasures one = measurer.measure({ { 5, 5 } }, 1);
    EXPECT_NEAR(one.feretMax, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(one.feretMin, 1, 1e-12);
    EXPECT_NEAR(one.ecd, std::sqrt(4 / std::numbers::pi), 1e-12);
    EXPECT_NEAR(one.perimeter, std::numbers::pi * one.ecd, 1e-12);
    EXPECT_NEAR(one.circularity, 1, 1e-12);
    // A row of five pixels, traced there and back: five long, one wide.
    const std::vector<Point> row
        = { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 }, { 1, 1 } };
    const ShapeMeasures line = measurer.measure(row, particlePixelArea(row, 0));
    EXPECT_NEAR(line.feretMax, std::hypot(5, 1), 1e-12);
    EXPECT_NEAR(line.feretMin, 1, 1e-12);
    EXPECT_NEAR(line.aspect, 1 / std::hypot(5, 1), 1e-12);
    // 0.98 * 8 axial steps - 0.091 * 2 corners + pi
    EXPECT_NEAR(line.perimeter, 0.98 * 8 - 0.091 * 2 + std::numbers::pi, 1e-12);
    EXPECT_LE(line.circularity, 1);
}

// Shapes of known size rendered and traced by the engine: the measures against the true ones.
TEST(ShapeMeasures, AccuracyOnRenderedShapes)
{
    ShapeMeasurer measurer;
    for (const double minAspect : { 0.3, 0.5 }) {
        std::mt19937 rng(2027);
        std::vector<RenderedShape> shapes;
        for (int picture = 0; picture < 2; ++picture) {
            auto more = renderAndTrace(rng, 40, 40, 100, 3, 80, minAspect);
            shapes.insert(shapes.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        ASSERT_GT(shapes.size(), 3000u);
        std::vector<double> feret, feret20, feretMin, ecd, perimeter10, oldLength;
        for (const RenderedShape& r : shapes) {
            const ShapeMeasures m
                = measurer.measure(r.particle.contour, particlePixelArea(r.particle.contour, r.particle.fillCount));
            const double e = std::abs(m.feretMax / r.shape.feretMax - 1);
            feret.push_back(e);
            if (r.shape.feretMax > 20)
                feret20.push_back(e);
            feretMin.push_back(std::abs(m.feretMin / r.shape.feretMin - 1));
            ecd.push_back(std::abs(m.ecd / std::sqrt(4 * r.shape.area / std::numbers::pi) - 1));
            if (r.shape.feretMax > 10)
                perimeter10.push_back(std::abs(m.perimeter / r.shape.perimeter - 1));
            std::vector<Point> hull;
            convexHull(r.particle.contour, hull);
            oldLength.push_back(std::abs(caliperDiameters(hull, 0).max / r.shape.feretMax - 1));
        }
        std::printf("aspect %.1f..1, %zu shapes: max Feret median %.2f %% p95 %.2f %%, over 20 px median %.2f %%; "
                    "min Feret median %.2f %%; ECD median %.2f %%; perimeter over 10 px median %.2f %% p95 %.2f %%; "
                    "centre hull alone: max Feret median %.2f %%\n",
            minAspect, shapes.size(), 100 * quantile(feret, .5), 100 * quantile(feret, .95),
            100 * quantile(feret20, .5), 100 * quantile(feretMin, .5), 100 * quantile(ecd, .5),
            100 * quantile(perimeter10, .5), 100 * quantile(perimeter10, .95), 100 * quantile(oldLength, .5));
        EXPECT_LT(quantile(feret20, .5), 0.01);
        EXPECT_LT(quantile(feret, .5), 0.02);
        EXPECT_LT(quantile(feret, .95), 0.16);
        EXPECT_LT(quantile(feretMin, .5), 0.03);
        EXPECT_LT(quantile(ecd, .5), 0.02);
        EXPECT_LT(quantile(perimeter10, .5), 0.03);
    }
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
        std::vector<ShapeMeasures> expected;
        ShapeMeasurer measurer;
        for (const TracedParticle& p : collector.particles)
            if (p.contour.size() >= 2)
                expected.push_back(measurer.measure(p.contour, particlePixelArea(p.contour, p.fillCount)));
        EXPECT_EQ(extended.shapes, expected);

        const ContourResult contours = run(BinaryContoursParams { filter }, picture, display, progress, Measures::Extended);
        EXPECT_EQ(contours.shapes, expected);
    }
}
