#include "analysis/contour_tracer.h"
#include "analysis/length_chord.h"
#include "analysis/particle_map.h"
#include "analysis_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sift;
using namespace sift::test;

namespace {

// The all-pairs search as the measurement pass states it.
Chord allPairs(const std::vector<Point>& p, std::size_t count)
{
    Chord best { 0, 1, -1 };
    for (std::size_t a = 0; a < count; ++a)
        for (std::size_t b = a + 1; b < count; ++b) {
            const int64_t dx = int64_t(p[a].x) - p[b].x;
            const int64_t dy = int64_t(p[a].y) - p[b].y;
            if (dx * dx + dy * dy > best.d)
                best = { a, b, dx * dx + dy * dy };
        }
    return best;
}

// Every contour of a picture, traced as the engine traces it (inside pixels peeled layer by layer).
std::vector<std::vector<Point>> contoursOf(const Picture& picture)
{
    std::vector<std::vector<Point>> contours;
    ParticleMap map = ParticleMap::fromBit1(picture, true);
    std::vector<Point> contour;
    int x = 1;
    int y = 1;
    while (map.findNext(x, y)) {
        traceContour(map, { x, y }, TraceTest::NonZero, contour);
        for (const Point& p : contour)
            map.at(p.x, p.y) = 0;
        contours.push_back(contour);
    }
    return contours;
}

} // namespace

TEST(LengthChord, TiesGoToTheFirstPairInScanOrder)
{
    struct Case {
        std::vector<Point> points;
        Chord chord;
    };
    const Case cases[] = {
        // Square corners: both diagonals reach 2; (0, 2) comes first.
        { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, { 0, 2, 2 } },
        // The far corner appears twice: the first b wins.
        { { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 2, 2 } }, { 0, 2, 8 } },
        // (0,0) has two partners at distance 5; the nearer one in the list wins.
        { { { 2, 1 }, { 0, 0 }, { 3, 4 }, { 5, 0 } }, { 1, 2, 25 } },
        // A line traced out and back.
        { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 0 } }, { 0, 2, 4 } },
        // All at one place: the first pair is kept.
        { { { 5, 5 }, { 5, 5 }, { 5, 5 } }, { 0, 1, 0 } },
    };
    LengthChordFinder finder;
    for (const Case& c : cases) {
        EXPECT_EQ(allPairs(c.points, c.points.size()), c.chord);
        EXPECT_EQ(finder.find(c.points.data(), c.points.size()), c.chord);
    }
}

TEST(LengthChord, HullSearchAgreesWithAllPairsOnTracedContours)
{
    std::mt19937 rng(99);
    LengthChordFinder finder;
    std::size_t compared = 0;
    for (int i = 0; i < 200; ++i) {
        const Picture picture
            = randomBinaryPicture(rng, 50, 40, std::uniform_real_distribution<double>(0.2, 0.75)(rng));
        for (const std::vector<Point>& contour : contoursOf(picture)) {
            if (contour.size() < 3)
                continue;
            const std::size_t count = contour.size() - 1; // P_0 .. P_(N-2)
            ASSERT_EQ(finder.find(contour.data(), count), allPairs(contour, count)) << "picture " << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000u);
}

TEST(LengthChord, HullSearchAgreesWithAllPairsOnPointListsFullOfTies)
{
    // Random walks and scatters on tiny grids repeat points and tie distances all the time.
    std::mt19937 rng(5);
    LengthChordFinder finder;
    for (int i = 0; i < 5000; ++i) {
        const int side = std::uniform_int_distribution<int>(1, 6)(rng);
        const std::size_t count = std::uniform_int_distribution<std::size_t>(2, 40)(rng);
        std::uniform_int_distribution<int> coordinate(-side, side);
        std::vector<Point> points;
        if (i % 2 == 0) {
            for (std::size_t k = 0; k < count; ++k)
                points.push_back({ coordinate(rng), coordinate(rng) });
        } else {
            Point p { 0, 0 };
            std::uniform_int_distribution<int> step(-1, 1);
            for (std::size_t k = 0; k < count; ++k) {
                points.push_back(p);
                p.x += step(rng);
                p.y += step(rng);
            }
        }
        ASSERT_EQ(finder.find(points.data(), points.size()), allPairs(points, points.size())) << "list " << i;
    }
}

TEST(LengthChord, SymmetricShapesWithManyTiedDiameters)
{
    // Digital circles and diamonds: many vertex pairs reach the same largest distance.
    LengthChordFinder finder;
    for (int r = 1; r <= 30; ++r) {
        std::vector<std::string> disc;
        for (int y = -r; y <= r; ++y) {
            std::string row;
            for (int x = -r; x <= r; ++x)
                row += (x * x + y * y <= r * r) ? '#' : '.';
            disc.push_back(row);
        }
        std::vector<std::string> diamond;
        for (int y = -r; y <= r; ++y) {
            std::string row;
            for (int x = -r; x <= r; ++x)
                row += (std::abs(x) + std::abs(y) <= r) ? '#' : '.';
            diamond.push_back(row);
        }
        for (const auto* art : { &disc, &diamond }) {
            const Picture picture = binaryPicture(2 * r + 20, 2 * r + 10, *art, 5, 5);
            const std::vector<Point> contour = contoursOf(picture).front();
            ASSERT_GE(contour.size(), 3u);
            const std::size_t count = contour.size() - 1;
            EXPECT_EQ(finder.find(contour.data(), count), allPairs(contour, count)) << "r " << r;
        }
    }
}
