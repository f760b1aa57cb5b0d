#include "analysis/flour_analysis.h"
#include "analysis/particle_map.h"
#include "analysis_fixtures.h"
#include "base/image_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sift;
using namespace sift::test;

namespace {

struct Row {
    long long n, length, width, area, perimeter;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.n << ", " << r.length << ", " << r.width << ", " << r.area << ", " << r.perimeter << "}";
}

std::vector<Row> rowsOf(const ParticleRows& particles)
{
    std::vector<Row> rows;
    for (const ParticleMeasure& m : particles) {
        EXPECT_FALSE(m.lightArea);
        rows.push_back({ m.number, m.length, m.width, m.area, m.perimeter });
    }
    return rows;
}

std::vector<int32_t> labelXOf(const FlourResult& result)
{
    return labelPositions(result.particles).x;
}
std::vector<int32_t> labelYOf(const FlourResult& result)
{
    return labelPositions(result.particles).y;
}

FlourResult flour(const Picture& picture, int filter, DisplayOptions options = {})
{
    NullProgress progress;
    return run(FlourParams { filter }, picture, options, progress);
}

Colour at(const Picture& p, int x, int y)
{
    return p.colourAt(x, y);
}

constexpr Colour kWhite = makeColour(255, 255, 255);
constexpr Colour kRed = makeColour(255, 0, 0);
constexpr Colour kBlack = makeColour(0, 0, 0);

} // namespace

TEST(FlourExamples, SmallParticlesMeasureAsWorkedOut)
{
    struct Case {
        const char* name;
        std::vector<std::string> art;
        int filter;
        Row row;
    };
    const Case cases[] = {
        // Contour (x,y) (x+1,y) (x+1,y+1) (x,y+1) (x,y): chord over the diagonal, width sqrt(0.5) rounds to 1.
        { "2x2 square", { "##", "##" }, 0, { 1, 1, 1, 5, 5 } },
        // Contour (0,0) (1,0) (2,0) (1,0) (0,0): chord 2, every point on the chord, no fill.
        { "three-pixel line", { "###" }, 0, { 1, 2, 0, 5, 5 } },
        // Nine contour points around one filled pixel: chord sqrt(8) -> 3, width 2 sqrt(2) -> 3.
        { "3x3 square, F = 9", { "###", "###", "###" }, 9, { 1, 3, 3, 10, 9 } },
        // 7x7 ring with a 3x3 hole: 25 contour points, the 5x5 inside filled (hole included); the two
        // diagonals tie and the first (corner to opposite corner from P0) wins; width 2 sqrt(18) -> 8.
        { "ring", { "#######", "#######", "##...##", "##...##", "##...##", "#######", "#######" }, 0,
            { 1, 8, 8, 50, 25 } },
    };
    for (const Case& c : cases) {
        const FlourResult result = flour(binaryPicture(40, 30, c.art, 10, 10), c.filter);
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done) << c.name;
        EXPECT_EQ(rowsOf(result.particles), std::vector<Row> { c.row }) << c.name;
        EXPECT_EQ(labelXOf(result), std::vector<int32_t> { 10 }) << c.name;
        EXPECT_EQ(labelYOf(result), std::vector<int32_t> { 10 }) << c.name;
        EXPECT_TRUE(result.applied() && result.resultsPresent()) << c.name;
    }
}

TEST(FlourExamples, OneRowPerNumberedParticle)
{
    const FlourResult result
        = flour(binaryPicture(60, 30, { "##......###", "##.........", "...........", "....#......" }, 10, 10), 0);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    // Found in raster order: the square (P0 (10,10)) before the line (P0 (18,10)); the lone pixel is
    // kept but not numbered.
    EXPECT_EQ(rowsOf(result.particles), (std::vector<Row> { { 1, 1, 1, 5, 5 }, { 2, 2, 0, 5, 5 } }));
    EXPECT_EQ(labelXOf(result), (std::vector<int32_t> { 10, 18 }));
    EXPECT_EQ(result.lengthPicture.format(), PixelFormat::Bit8);
    EXPECT_EQ(result.numbersPicture.format(), PixelFormat::Bit8);
}

TEST(FlourExamples, LonePixelIsKeptWhileFilterIsAtMostOne)
{
    // A 2x2 square keeps the run from ending with nothing measured; the lone pixel sits at (30, 20).
    for (const int filter : { 0, 1, 2 }) {
        Picture picture = binaryPicture(60, 40, { "##", "##" }, 10, 10);
        setBit(picture, 30, 20);
        const FlourResult result = flour(picture, filter);
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done) << filter;
        EXPECT_EQ(result.particles.size(), 1u) << "a lone pixel is never measured, F = " << filter;
        const Colour expected = filter <= 1 ? kBlack : kWhite;
        EXPECT_EQ(at(result.lengthPicture, 30, 20), expected) << filter;
        EXPECT_EQ(at(result.numbersPicture, 30, 20), expected) << filter;
    }
}

TEST(FlourExamples, OnlyLonePixelsMeansNothingFound)
{
    Picture picture = binaryPicture(40, 30);
    setBit(picture, 10, 10);
    setBit(picture, 20, 15);
    const FlourResult result = flour(picture, 0);
    EXPECT_EQ(result.outcome, AnalysisOutcome::NothingFound);
    EXPECT_TRUE(result.applied());
    EXPECT_FALSE(result.resultsPresent());
    EXPECT_TRUE(result.lengthPicture.empty() && result.numbersPicture.empty());
    EXPECT_TRUE(result.particles.empty());
}

TEST(FlourExamples, FilterDropsShortContoursAndPeelsTheirInsides)
{
    // 3x3: nine contour points; its centre is found again as a lone pixel and dropped as well.
    EXPECT_EQ(flour(binaryPicture(40, 30, { "###", "###", "###" }, 10, 10), 10).outcome, AnalysisOutcome::NothingFound);
    // 5x5 with F = 17: the outer contour (17 points) is kept and its inside filled.
    const FlourResult kept = flour(binaryPicture(40, 30, { "#####", "#####", "#####", "#####", "#####" }, 10, 10), 17);
    ASSERT_EQ(kept.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(rowsOf(kept.particles), (std::vector<Row> { { 1, 6, 6, 26, 17 } }));
    // F = 18: the outer contour is dropped and the layers peeled off its inside (a 3x3 of nine points,
    // then the centre) are shorter still.
    EXPECT_EQ(flour(binaryPicture(40, 30, { "#####", "#####", "#####", "#####", "#####" }, 10, 10), 18).outcome,
        AnalysisOutcome::NothingFound);
}

// A hole beside the outline once stopped the row's fill at the contour, so the rest of the row came
// back as a particle of its own (a 30x10 block gave a second row 26, 0, 53, 53). The whole inside of the
// contour is one particle: with its holes, the block measures as the solid block, holes as area.
TEST(FlourExamples, HolesBesideTheOutlineAreInsideTheParticle)
{
    const std::string solid(30, '#');
    const std::vector<std::string> block(10, solid);
    const FlourResult whole = flour(binaryPicture(60, 30, block, 10, 10), 10);
    ASSERT_EQ(rowsOf(whole.particles).size(), 1u);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> holes; // in the block
    };
    const Case cases[] = {
        { "one hole next to the left side", { { 1, 5 } } },
        { "next to the right side", { { 28, 4 } } },
        { "next to the top, below a corner", { { 1, 1 } } },
        { "two holes in a row, one by each side", { { 1, 6 }, { 28, 6 } } },
        { "a hole three wide in the middle of a row", { { 10, 3 }, { 11, 3 }, { 12, 3 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> art = block;
        for (const auto& [x, y] : c.holes)
            art[std::size_t(y)][std::size_t(x)] = '.';
        const FlourResult holed = flour(binaryPicture(60, 30, art, 10, 10), 10);
        ASSERT_EQ(holed.outcome, AnalysisOutcome::Done);
        EXPECT_EQ(rowsOf(holed.particles), rowsOf(whole.particles));
    }
}

TEST(FlourExamples, FrameLinesDropParticlesButNotTheColumnsBeyondTheRightLine)
{
    struct Case {
        int width;
        int left; // left column of a 2x2 square at rows 10..11
        bool measured;
    };
    const Case cases[] = {
        { 800, 789, true }, // columns 789, 790
        { 800, 790, false }, // touches x = W - 9 = 791
        { 800, 793, false }, // columns 792.. are never read
        { 801, 790, true }, // columns 790, 791
        { 801, 791, false }, // crosses x = W - 9 = 792
        { 801, 793, true }, // wholly right of the frame line: measured
        { 801, 798, true }, // columns 798, 799: the last read column is 799
        { 801, 799, true }, // column 800 is never read: a 1-pixel-wide column 799 pair remains
        { 40, 1, false }, // x = 1
        { 40, 2, true },
    };
    for (const Case& c : cases) {
        const FlourResult result = flour(binaryPicture(c.width, 30, { "##", "##" }, c.left, 10), 0);
        EXPECT_EQ(result.outcome == AnalysisOutcome::Done, c.measured) << c.width << " " << c.left;
    }
    // Rows: y = 1 and y = H - 2 are frame lines; rows 0 and H - 1 are never part of a particle.
    EXPECT_EQ(flour(binaryPicture(40, 30, { "##", "##" }, 10, 1), 0).outcome, AnalysisOutcome::NothingFound);
    EXPECT_EQ(flour(binaryPicture(40, 30, { "##", "##" }, 10, 27), 0).outcome, AnalysisOutcome::NothingFound);
    EXPECT_EQ(flour(binaryPicture(40, 30, { "##", "##" }, 10, 2), 0).outcome, AnalysisOutcome::Done);
    EXPECT_EQ(flour(binaryPicture(40, 30, { "##", "##" }, 10, 26), 0).outcome, AnalysisOutcome::Done);
}

TEST(FlourExamples, ColumnNeverReadHalvesAParticle)
{
    // W = 801 reads columns 0..799: a 3x2 block on columns 798..800 is measured as 2x2.
    const FlourResult result = flour(binaryPicture(801, 30, { "###", "###" }, 798, 10), 0);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(rowsOf(result.particles), (std::vector<Row> { { 1, 1, 1, 5, 5 } }));
}

TEST(FlourExamples, MapReadsAllButTheLastByteAndClearsTheFrame)
{
    for (const int w : { 800, 801, 9, 16, 17 }) {
        Picture all(w, 5, PixelFormat::Bit1);
        all.fill(0xFF);
        const ParticleMap map = ParticleMap::fromBit1(all, true);
        const int lastRead = 8 * ((w - 1) / 8) - 1;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = y > 0 && y < 4 && x > 0 && x < w - 1 && x <= lastRead;
                ASSERT_EQ(map.at(x, y), inside ? 1 : 0) << w << " " << x << " " << y;
            }
        // A white background takes the clear bits: the same picture gives no object at all.
        const ParticleMap inverse = ParticleMap::fromBit1(all, false);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(inverse.at(x, y), 0);
    }
}

TEST(FlourExamples, WhiteBackgroundTakesTheBlackPixels)
{
    Picture picture = binaryPicture(40, 30);
    picture.fill(0xFF);
    for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 12; ++x)
            picture.row(y)[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    DisplayOptions options;
    options.backgroundIsBlack = false;
    const FlourResult result = flour(picture, 0, options);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(rowsOf(result.particles), (std::vector<Row> { { 1, 1, 1, 5, 5 } }));
}

TEST(FlourExamples, PicturesShowFillContourChordAndNumber)
{
    DisplayOptions options;
    options.transparentText = true;
    const FlourResult result = flour(
        binaryPicture(60, 40, { "#######", "#######", "##...##", "##...##", "##...##", "#######", "#######" }, 20, 10),
        0, options);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    const Picture& numbers = result.numbersPicture;
    const Picture& length = result.lengthPicture;
    EXPECT_EQ(at(numbers, 21, 11), kRed) << "ring pixel inside the contour";
    EXPECT_EQ(at(numbers, 23, 13), kRed) << "hole pixel";
    EXPECT_EQ(at(numbers, 26, 16), kBlack) << "contour";
    EXPECT_EQ(at(numbers, 30, 30), kWhite);
    EXPECT_EQ(at(length, 23, 13), kBlack) << "the chord crosses the hole";
    EXPECT_EQ(at(length, 24, 12), kWhite) << "no fill in the length picture";
    EXPECT_EQ(at(length, 26, 10), kBlack) << "contour";
    // The palette holds only the colours drawn.
    EXPECT_EQ(numbers.palette().size(), 3u);
    EXPECT_EQ(length.palette().size(), 2u);
}

TEST(FlourExamples, OpaqueNumberBoxCoversTheFillUntilTheContourIsPainted)
{
    const std::vector<std::string> block(12, std::string(12, '#'));
    const FlourResult opaque = flour(binaryPicture(60, 40, block, 20, 10), 0);
    DisplayOptions options;
    options.transparentText = true;
    const FlourResult transparent = flour(binaryPicture(60, 40, block, 20, 10), 0, options);
    // Pixel (25, 11) lies in the number's box (top-left at P0 = (20, 10)) but off the glyph "1".
    EXPECT_EQ(at(opaque.numbersPicture, 25, 11), kWhite);
    EXPECT_EQ(at(transparent.numbersPicture, 25, 11), kRed);
}

TEST(FlourExamples, ColourPictureIsRefused)
{
    NullProgress progress;
    EXPECT_THROW(run(FlourParams {}, Picture(10, 10, PixelFormat::Bit24), DisplayOptions {}, progress), ImageError);
}

TEST(FlourExamples, RunWithoutDrawingGivesTheSameTable)
{
    std::mt19937 rng(7);
    const Picture picture = randomBinaryPicture(rng, 90, 70, 0.4);
    NullProgress progress;
    const FlourResult drawn = run(FlourParams { 3 }, picture, DisplayOptions {}, progress);
    const FlourResult bare = run(FlourParams { 3 }, picture, DisplayOptions {}, progress, Drawing::None);
    ASSERT_EQ(drawn.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(bare.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(bare.particles, drawn.particles);
    EXPECT_TRUE(bare.lengthPicture.empty() && bare.numbersPicture.empty());
}
