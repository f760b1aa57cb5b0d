// The fast grain and groats analyses, the kernel contour and the box-diagonal chord finder against the
// literal versions of grain_direct.h on random inputs.

#include "analysis/box_chord.h"
#include "analysis/contour_tracer.h"
#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "analysis/kernel_contour.h"
#include "analysis/particle_map.h"
#include "grain_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace sift::test {

namespace {

// A random contour-like list: a walk of 8-neighbour steps that often turns back on itself, so pixels
// repeat and many pairs tie.
std::vector<Point> randomWalk(std::mt19937& rng, std::size_t count, int x0, int y0)
{
    // Step codes 0 to 7 run clockwise from straight up, with y growing downwards: 0 is (0, -1), 2
    // is (1, 0), 4 is (0, 1) and 6 is (-1, 0).
    static const int dx[8] = { 0, 1, 1, 1, 0, -1, -1, -1 };
    static const int dy[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
    std::vector<Point> points { { x0, y0 } };
    std::uniform_int_distribution<int> code(0, 7);
    std::bernoulli_distribution back(0.3);
    for (std::size_t i = 1; i < count; ++i) {
        const Point last = points.back();
        // back(rng) is drawn first on every step, so the random sequence does not depend on the
        // list size. With probability 0.3, once two points exist, the walk steps back onto the
        // second-last point. This makes pixels repeat and chord lengths tie.
        if (back(rng) && points.size() >= 2) {
            points.push_back(points[points.size() - 2]);
            continue;
        }
        const int c = code(rng);
        points.push_back({ last.x + dx[c], last.y + dy[c] });
    }
    return points;
}

// Arbitrary points in a small box: many duplicates and collinear runs.
std::vector<Point> randomCloud(std::mt19937& rng, std::size_t count, int size)
{
    // Both ends are inclusive, so size 1 allows only four distinct points. With up to 1500 points,
    // almost every point is then a duplicate.
    std::uniform_int_distribution<int> coordinate(0, size);
    std::vector<Point> points;
    for (std::size_t i = 0; i < count; ++i)
        points.push_back({ coordinate(rng), coordinate(rng) });
    return points;
}

// The 8-neighbour trace that remembers every state (pixel, code of the step) it was in and ends on the
// first one it meets again, or back at the start, or at a lone pixel. Returns true when it ended on a
// repeat.
bool rememberingTrace(const ParticleMap& map, Point start, TraceTest test, std::vector<Point>& out)
{
    // TraceTest::One accepts only cells equal to 1. Otherwise any non-zero cell passes, including
    // the light cells of value 2.
    auto passes = [&](int x, int y) { return test == TraceTest::One ? map.at(x, y) == 1 : map.at(x, y) != 0; };
    // A state is a pixel together with the code of the step that reached it. Arriving at the same
    // pixel from another direction is not a repeat.
    std::set<std::tuple<int, int, int>> seen;
    out = { start };
    Point here = start;
    // c % 8 + 1 keeps codes in the range 1 to 8 and wraps 8 back to 1. kStartCode picks the code
    // that the search after the previous step d begins at.
    int d = 1;
    for (;;) {
        int c = kStartCode[std::size_t(d)];
        int tries = 0;
        // The search turns through at most eight codes looking for a passing neighbour. If all
        // eight fail, the start is a lone pixel and out holds only the start.
        while (tries < 8 && !passes(here.x + kDirectionX[std::size_t(c)], here.y + kDirectionY[std::size_t(c)])) {
            c = c % 8 + 1;
            ++tries;
        }
        if (tries == 8)
            return false;
        here = { here.x + kDirectionX[std::size_t(c)], here.y + kDirectionY[std::size_t(c)] };
        out.push_back(here);
        d = c;
        // Reaching the start ends the trace before the state is recorded, so the closing return is
        // the last point of out and is never looked up in seen.
        if (here == start)
            return false;
        // insert reports false when the state is already present. The repeated pixel stays as the
        // last point of out.
        if (!seen.insert({ here.x, here.y, c }).second)
            return true;
    }
}

// This is the reference for firstPair. Starting d at -1 makes the first pair always replace it,
// and strict > keeps the earliest (a, b) among ties. With fewer than two points the chord stays
// {0, 0, -1}.
BoxChord allPairsFirst(const std::vector<Point>& p)
{
    BoxChord chord { 0, 0, -1 };
    for (std::size_t a = 0; a < p.size(); ++a)
        for (std::size_t b = a + 1; b < p.size(); ++b)
            if (boxDiagonalSquared(p[a], p[b]) > chord.d)
                chord = { a, b, boxDiagonalSquared(p[a], p[b]) };
    return chord;
}

// This is the reference for growingPair. For each new end b it scans i from b - 1 down to 0 and
// replaces only on a strict increase. Among ties, the smallest b wins, and within that b the
// largest i.
BoxChord growingSearch(const std::vector<Point>& p)
{
    BoxChord chord;
    for (std::size_t b = 1; b < p.size(); ++b)
        for (std::size_t i = b; i-- > 0;)
            if (boxDiagonalSquared(p[i], p[b]) > chord.d)
                chord = { i, b, boxDiagonalSquared(p[i], p[b]) };
    return chord;
}

} // namespace

TEST(BoxChordFinder, MatchesBothAllPairsSearches)
{
    // A fixed seed lets a failing round number be replayed.
    std::mt19937 rng(1234);
    BoxChordFinder finder;
    for (int round = 0; round < 3000; ++round) {
        // The first 2500 rounds use at most 60 points. The last 500 use up to 1500 points, to
        // exercise long lists.
        const std::size_t count = std::uniform_int_distribution<std::size_t>(2, round < 2500 ? 60 : 1500)(rng);
        // Every third round uses a cloud in a box of side 1 to 7. The others use a walk from
        // (1000, 1000).
        const std::vector<Point> p
            = round % 3 == 0 ? randomCloud(rng, count, round % 7 + 1) : randomWalk(rng, count, 1000, 1000);
        ASSERT_EQ(finder.firstPair(p.data(), p.size()), allPairsFirst(p)) << "round " << round;
        ASSERT_EQ(finder.growingPair(p.data(), p.size()), growingSearch(p)) << "round " << round;
    }
    // For two equal points the diagonal is (0 + 1)^2 + (0 + 1)^2 = 2, so the pair is 0, 1 with d =
    // 2. A single point must give the default chord.
    const Point one[] = { { 3, 3 }, { 3, 3 } };
    EXPECT_EQ(finder.firstPair(one, 2), (BoxChord { 0, 1, 2 }));
    EXPECT_EQ(finder.growingPair(one, 1), BoxChord {});
}

TEST(TraceEndingOnRepeat, MatchesTheTraceThatRemembersEveryState)
{
    // Maps of few dark (1) and many light (2) cells, traced from every dark cell: the traces over non-zero
    // cells often walk into a loop of light cells and repeat a state; those over 1 seldom do.
    std::mt19937 rng(2027);
    int repeats = 0;
    int traces = 0;
    std::vector<Point> fast;
    std::vector<Point> direct;
    for (int round = 0; round < 300; ++round) {
        const int w = std::uniform_int_distribution<int>(3, 30)(rng);
        const int h = std::uniform_int_distribution<int>(3, 30)(rng);
        // light is the percentage of cells set to 2, from 20 to 60. Another 10% become 1 and the
        // rest stay 0.
        const int light = std::uniform_int_distribution<int>(20, 60)(rng);
        ParticleMap map(w, h);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = percent(rng);
                map.at(x, y) = v < 10 ? 1 : v < 10 + light ? 2 : 0;
            }
        // Starts are taken only from cells off the outer ring that hold 1.
        map.clearFrame();
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                if (map.at(x, y) != 1)
                    continue;
                for (TraceTest test : { TraceTest::NonZero, TraceTest::One }) {
                    // The ending trace must report the same kind of end as the remembering one and
                    // produce the identical point list.
                    const bool fastRepeat = traceContour(map, { x, y }, test, TraceEnd::BackAtStartOrRepeat, fast);
                    const bool directRepeat = rememberingTrace(map, { x, y }, test, direct);
                    SCOPED_TRACE(::testing::Message() << "round " << round << " start " << x << "," << y);
                    ASSERT_EQ(fastRepeat, directRepeat);
                    ASSERT_EQ(fast, direct);
                    // When no state repeats, the overload without an end mode must give the same
                    // list as well.
                    if (!directRepeat) {
                        traceContour(map, { x, y }, test, fast);
                        ASSERT_EQ(fast, direct);
                    }
                    repeats += directRepeat;
                    ++traces;
                }
            }
    }
    // Enough of both ends that the test says something about each.
    EXPECT_GT(repeats, 500);
    // Each kind of end must occur more than 500 times, or the comparison proves little about it.
    EXPECT_GT(traces - repeats, 500);
    // The counts go into the test report, not into any check.
    RecordProperty("traces", traces);
    RecordProperty("ended on a repeat", repeats);
}

TEST(KernelContour, MatchesTheContourThatComparesEveryPoint)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        const int w = std::uniform_int_distribution<int>(20, 60)(rng);
        const int h = std::uniform_int_distribution<int>(20, 60)(rng);
        // maxSize from 3 to 40 is small next to walks of up to 200 points, so rejections for
        // length are frequent.
        const long long maxSize = std::uniform_int_distribution<int>(3, 40)(rng);
        const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 200)(rng);
        const std::vector<Point> p = randomWalk(rng, count, w / 2, h / 2);

        // Both contours get the same width, height and maxSize, then the same start and the same
        // later points in order.
        DirectKernelContour direct;
        direct.W = w;
        direct.H = h;
        direct.maxSize = maxSize;
        direct.start({ p[0].x, p[0].y });
        KernelContour fast(w, h, maxSize);
        fast.start(p[0]);
        for (std::size_t i = 1; i < p.size(); ++i) {
            direct.add({ p[i].x, p[i].y });
            fast.addPoint(p[i]);
        }
        SCOPED_TRACE(round);
        // Rejection must agree first. The measures of a rejected contour are not compared.
        ASSERT_EQ(fast.rejected(), direct.rejected);
        if (direct.rejected)
            continue;
        // The squared length and both chord indices must match exactly, not only the rounded
        // length.
        ASSERT_EQ(fast.squaredLength(), direct.D);
        ASSERT_EQ(fast.chordFrom(), std::size_t(direct.a));
        ASSERT_EQ(fast.chordTo(), std::size_t(direct.b));
        ASSERT_EQ(fast.length(), direct.length());
        ASSERT_EQ(fast.width(), direct.width());
        ASSERT_EQ(fast.perimeter(), direct.perimeter());
        // Validity is compared at three minimum sizes.
        for (long long minSize : { 0LL, 5LL, 20LL })
            ASSERT_EQ(fast.valid(minSize), direct.valid(minSize));
    }
}

// The colour maps against the brightness m = (B + G + R) div 3 compared literally, on pictures wide
// enough for the vector path and its row tails, at every background and at the edge levels.
TEST(ColourMaps, MatchLiteralBrightnessCuts)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round) {
        const int w = std::uniform_int_distribution<int>(2, 140)(rng);
        const int h = std::uniform_int_distribution<int>(1, 6)(rng);
        Picture p(w, h, PixelFormat::Bit24);
        // Every byte of the 3 * w bytes in a row is random.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                p.row(y)[x] = uint8_t(rng());
        // The first four rounds use the edge levels. Later rounds use a random level.
        const int edges[] = { 0, 1, 254, 255 };
        const int level = round < 4 ? edges[round] : std::uniform_int_distribution<int>(0, 255)(rng);
        // Every fifth round sets inner equal to level, so the two cuts coincide.
        const int inner = round % 5 == 0 ? level : std::uniform_int_distribution<int>(0, 255)(rng);
        for (const bool black : { true, false }) {
            const ParticleMap one = ParticleMap::fromBrightness(p, level, black);
            const ParticleMap two = ParticleMap::fromTwoLevels(p, level, inner, black);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* px = p.row(y) + 3 * x;
                    // Integer division: channels 200, 199, 201 sum to 600, giving m = 200.
                    const int m = (px[0] + px[1] + px[2]) / 3;
                    // The outer ring of pixels must be 0 in both maps, whatever its brightness.
                    const bool inside = x > 0 && y > 0 && x < w - 1 && y < h - 1;
                    // On black a pixel passes when m > t. On white it passes when m < 255 - t, so
                    // t = 0 on white accepts m up to 254.
                    const auto passes = [&](int t) { return black ? m > t : m < 255 - t; };
                    const int expectOne = inside && passes(level);
                    // The two-level map gives 2 when the inner cut passes, else 1 when the level
                    // cut passes, else 0.
                    const int expectTwo = !inside ? 0 : passes(inner) ? 2 : passes(level) ? 1 : 0;
                    SCOPED_TRACE(testing::Message() << round << " " << black << " " << x << "," << y);
                    ASSERT_EQ(one.at(x, y), expectOne);
                    ASSERT_EQ(two.at(x, y), expectTwo);
                }
        }
    }
}

TEST(GrainRandom, FastAnalysisMatchesLiteralOne)
{
    std::mt19937 rng(7);
    int kernels = 0;
    for (int round = 0; round < 400; ++round) {
        const int w = std::uniform_int_distribution<int>(3, 48)(rng);
        const int h = std::uniform_int_distribution<int>(3, 40)(rng);
        Picture p = randomColourPicture(rng, w, h);
        DisplayOptions options;
        // Every fourth round uses a white background and every third uses transparent text. The
        // colours vary with the round, so drawing differences show in the picture.
        options.backgroundIsBlack = round % 4 != 0;
        options.transparentText = round % 3 == 0;
        options.lineColour = makeColour(0, 0, uint8_t(round));
        options.textColour = makeColour(uint8_t(round), 200, 0);
        const int threshold = std::uniform_int_distribution<int>(1, 200)(rng);
        const int minSize = std::uniform_int_distribution<int>(0, 6)(rng);
        const int maxSize = std::uniform_int_distribution<int>(3, 60)(rng);
        NullProgress progress;
        const GrainResult fast = run(GrainParams { threshold, minSize, maxSize }, p, options, progress);
        const GrainDirectRun direct = directGrain(p, threshold, minSize, maxSize, options);
        SCOPED_TRACE(round);
        ASSERT_EQ(fast.outcome, AnalysisOutcome::Done);
        ASSERT_EQ(directRows(fast.rows), direct.rows);
        ASSERT_EQ(fast.count, direct.rows.size());
        ASSERT_TRUE(fast.lengthPicture == direct.lengthPicture);
        // Without drawing: the same rows, no picture.
        const GrainResult bare = run(GrainParams { threshold, minSize, maxSize }, p, options, progress, Drawing::None);
        ASSERT_EQ(bare.outcome, AnalysisOutcome::Done);
        ASSERT_EQ(bare.rows, fast.rows);
        ASSERT_EQ(bare.count, fast.count);
        ASSERT_TRUE(bare.lengthPicture.empty());
        // The kept-kernel total is reported only.
        kernels += int(fast.count);
    }
    RecordProperty("kernels", kernels);
}

TEST(GroatsRandom, FastAnalysisMatchesLiteralOne)
{
    std::mt19937 rng(11);
    int repeats = 0;
    int particles = 0;
    for (int round = 0; round < 400; ++round) {
        const int w = std::uniform_int_distribution<int>(3, 48)(rng);
        const int h = std::uniform_int_distribution<int>(3, 40)(rng);
        Picture p = randomColourPicture(rng, w, h);
        DisplayOptions options;
        options.backgroundIsBlack = round % 4 != 0;
        options.transparentText = round % 3 == 0;
        options.lineColour = makeColour(0, 0, uint8_t(round));
        const int level = std::uniform_int_distribution<int>(0, 150)(rng);
        // inner is drawn strictly above level, from level + 1 up to 220.
        const int inner = std::uniform_int_distribution<int>(level + 1, 220)(rng);
        const int filter = std::uniform_int_distribution<int>(0, 12)(rng);
        NullProgress progress;
        const GroatsResult fast = run(GroatsParams { level, inner, filter }, p, options, progress);
        const GrainDirectRun direct = directGroats(p, level, inner, filter, options);
        // The bare run is compared before the early exit below, so rounds with nothing found are
        // checked too.
        const GroatsResult bare = run(GroatsParams { level, inner, filter }, p, options, progress, Drawing::None);
        SCOPED_TRACE(round);
        // Without drawing: the same outcome, rows and label positions, no picture.
        ASSERT_EQ(bare.outcome, fast.outcome);
        ASSERT_EQ(bare.rows, fast.rows);
        ASSERT_EQ(bare.labelX, fast.labelX);
        ASSERT_EQ(bare.labelY, fast.labelY);
        ASSERT_EQ(bare.endlessTraces, fast.endlessTraces);
        ASSERT_TRUE(bare.lengthPicture.empty() && bare.numbersPicture.empty());
        // When the literal version finds no rows, the fast one must report NothingFound rather
        // than Done.
        if (direct.rows.empty()) {
            ASSERT_EQ(fast.outcome, AnalysisOutcome::NothingFound);
            continue;
        }
        ASSERT_EQ(fast.outcome, AnalysisOutcome::Done);
        ASSERT_EQ(directRows(fast.rows), direct.rows);
        // The literal label lists are copied into int32_t vectors so both sides compare as one
        // type.
        ASSERT_EQ(fast.labelX, std::vector<int32_t>(direct.labelX.begin(), direct.labelX.end()));
        ASSERT_EQ(fast.labelY, std::vector<int32_t>(direct.labelY.begin(), direct.labelY.end()));
        ASSERT_TRUE(fast.lengthPicture == direct.lengthPicture);
        ASSERT_TRUE(fast.numbersPicture == direct.numbersPicture);
        // The fast run counts endless traces while the literal one only flags a repeat, so only
        // whether any occurred is compared.
        ASSERT_EQ(fast.endlessTraces > 0, direct.endedByRepeat);
        repeats += direct.endedByRepeat;
        particles += int(direct.rows.size());
    }
    RecordProperty("traces ended on a repeat", repeats);
    RecordProperty("particles", particles);
}

} // namespace sift::test
