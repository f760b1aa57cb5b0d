// Worked examples of grain and groats analysis, each checked against the literal versions in
// grain_direct.h and against the fast analyses.

#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "analysis/kernel_contour.h"
#include "analysis_fixtures.h"
#include "base/image_error.h"
#include "grain_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sift::test {

std::ostream& operator<<(std::ostream& out, const GrainDirectRow& r)
{
    return out << "{" << r.length << ", " << r.width << ", " << r.area << ", " << r.perimeter << ", " << r.lightArea
               << "}";
}

namespace {

GrainResult grain(const Picture& p, int minSize, int maxSize = 100000, DisplayOptions options = {})
{
    NullProgress progress;
    return run(GrainParams { 45, minSize, maxSize }, p, options, progress);
}

GroatsResult groats(const Picture& p, int filter, DisplayOptions options = {})
{
    NullProgress progress;
    return run(GroatsParams { 45, 70, filter }, p, options, progress);
}

// Runs the fast and the literal grain analysis, checks they agree, returns the rows.
std::vector<GrainDirectRow> grainRows(const Picture& p, int minSize, int maxSize = 100000)
{
    DisplayOptions options;
    const GrainResult fast = grain(p, minSize, maxSize, options);
    const GrainDirectRun direct = directGrain(p, 45, minSize, maxSize, options);
    EXPECT_EQ(fast.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(directRows(fast.rows), direct.rows);
    EXPECT_TRUE(fast.lengthPicture == direct.lengthPicture);
    return direct.rows;
}

std::vector<std::string> rectangle(int w, int h)
{
    return std::vector<std::string>(std::size_t(h), std::string(std::size_t(w), '#'));
}

} // namespace

TEST(GrainExamples, SmallKernelsMeasureAsWorkedOut)
{
    struct Case {
        const char* name;
        std::vector<std::string> art;
        std::vector<GrainDirectRow> rows;
    };
    const Case cases[] = {
        // D = (2 + 1)^2 + (0 + 1)^2 = 10; the contour passes the middle pixel twice: area 0 + 5 - 1.
        { "line of three", { "###" }, { { 3, 3, 4, 5, 0 } } },
        // D = 8, length round(2.83) = 3; steps E, S, W, N and four turns: perimeter 8.
        { "2 x 2 square", { "##", "##" }, { { 3, 3, 4, 8, 0 } } },
        // A lone pixel: no chord (width 0 instead of a division by zero), no steps, area 1.
        { "lone pixel", { "#" }, { { 0, 0, 1, 0, 0 } } },
        // 5 x 4: D = 25 + 16; the interior 3 x 2 is counted once per row from the left edge.
        // (|dx| + 1) widens the width: h^2 = 10.76 on both sides of the diagonal chord.
        { "5 x 4 block", rectangle(5, 4), { { 6, 7, 20, 18, 0 } } },
        // A hole bordered only by contour pixels is not filled: nothing pulls its cells in.
        { "thin ring", { "#####", "#...#", "#...#", "#...#", "#####" }, { { 7, 7, 16, 20, 0 } } },
        // A hole next to interior pixels is: the area is that of the full 5 x 3 block.
        { "thick ring", { "#####", "##.##", "#####" }, { { 6, 6, 15, 16, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grainRows(colourPicture(20, 14, c.art), 0), c.rows);
    }
}

TEST(GrainExamples, LengthFilterAtItsBounds)
{
    // A 49 x 2 bar: D = 49^2 + 2^2 = 2405, length 49; a 50 x 2 bar: D = 2504, length 50.
    const Picture bar49 = colourPicture(60, 8, rectangle(49, 2));
    const Picture bar50 = colourPicture(60, 8, rectangle(50, 2));
    EXPECT_TRUE(grainRows(bar49, 50).empty()); // Smin = 50 drops 49 ...
    ASSERT_EQ(grainRows(bar50, 50).size(), 1u); // ... and keeps 50
    EXPECT_EQ(grainRows(bar50, 50)[0].length, 50);
    // Smax = 50: the squared test rejects D = 2504 > 2500 although the rounded length is 50.
    EXPECT_TRUE(grainRows(bar50, 0, 50).empty());
    EXPECT_EQ(grainRows(bar49, 0, 50).size(), 1u);
    // Smax = 70000: 70000^2 does not fit 32 bits; nothing is rejected for its length.
    EXPECT_EQ(grainRows(bar50, 0, 70000).size(), 1u);
    EXPECT_EQ(grainRows(bar50, 0, 1000000).size(), 1u);
}

TEST(GrainExamples, FrameContact)
{
    // 20 x 14 picture: the frame lines are x = 1, x = 18, y = 1, y = 12.
    EXPECT_TRUE(grainRows(colourPicture(20, 14, rectangle(3, 3), 16, 5), 0).empty()); // reaches x = 18
    EXPECT_TRUE(grainRows(colourPicture(20, 14, rectangle(3, 3), 5, 10), 0).empty()); // reaches y = 12
    EXPECT_EQ(grainRows(colourPicture(20, 14, rectangle(3, 3), 15, 9), 0).size(), 1u); // x 15..17, y 9..11
    // Only the start pixel on row 1: the closing return to it is added as a point and tested, so the
    // kernel is rejected.
    EXPECT_TRUE(grainRows(colourPicture(20, 14, { ".#.", "###", "###" }, 5, 1), 0).empty());
    // A lone pixel on row 1 has no closing return: kept with Smin = 0.
    EXPECT_EQ(grainRows(colourPicture(20, 14, { "#" }, 5, 1), 0).size(), 1u);
}

TEST(GrainExamples, WhiteBackgroundAndDrawing)
{
    DisplayOptions options;
    options.backgroundIsBlack = false;
    options.lineColour = makeColour(0, 0, 255);
    options.textColour = makeColour(0, 128, 0);
    const Picture p = colourPicture(40, 30, rectangle(20, 12), 5, 5, true);
    const GrainResult fast = grain(p, 0, 100000, options);
    const GrainDirectRun direct = directGrain(p, 45, 0, 100000, options);
    ASSERT_EQ(fast.count, 1u);
    EXPECT_EQ(directRows(fast.rows), direct.rows);
    EXPECT_TRUE(fast.lengthPicture == direct.lengthPicture);
    EXPECT_EQ(fast.lengthPicture.format(), PixelFormat::Bit24);
    EXPECT_EQ(fast.lengthPicture.colourAt(5, 5), options.lineColour); // outline
    EXPECT_EQ(fast.lengthPicture.colourAt(7, 14), p.colourAt(7, 14)); // interior in source colours
    EXPECT_EQ(fast.lengthPicture.colourAt(1, 1), makeColour(255, 255, 255));
    EXPECT_TRUE(fast.resultsPresent());
}

TEST(GrainExamples, NothingKeptIsNoMessage)
{
    const GrainResult result = grain(colourPicture(20, 14, { "##" }), 50);
    EXPECT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_TRUE(result.applied());
    EXPECT_FALSE(result.resultsPresent());
    EXPECT_TRUE(result.rows.empty());
    EXPECT_EQ(result.count, 0u);
}

TEST(GrainExamples, DepthsAndCancel)
{
    Picture bit1(10, 10, PixelFormat::Bit1);
    NullProgress none;
    EXPECT_THROW(run(GrainParams {}, bit1, DisplayOptions {}, none), ImageError);
    EXPECT_THROW(run(GroatsParams {}, bit1, DisplayOptions {}, none), ImageError);
    const Picture colour = colourPicture(30, 14, { "##.##.##" }, 3, 3);
    const Picture grey = colour.toBit8();
    EXPECT_EQ(directRows(grain(grey, 0).rows), directRows(grain(colour, 0).rows));

    RecordingProgress stop(2);
    const GrainResult cancelled = run(GrainParams { 45, 0, 100 }, colour, DisplayOptions {}, stop);
    EXPECT_EQ(cancelled.outcome, AnalysisOutcome::Cancelled);
    EXPECT_TRUE(cancelled.lengthPicture.empty());
    EXPECT_EQ(stop.ends, 1);
}

TEST(GrainExamples, PollsAfterKeptKernelsOnlyGroatsAfterEveryParticle)
{
    // Two three-pixel kernels (length 3) are kept, two lone pixels (length 0) dropped by Smin = 3: grain
    // reports the rows of the kept ones only; groats reports the row of every particle, kept or not.
    const std::vector<std::string> kernels = { "###..#", "", "", "#...###" };
    RecordingProgress grainSteps;
    const GrainResult kept = run(GrainParams { 45, 3, 100 }, colourPicture(20, 14, kernels, 3, 3), {}, grainSteps);
    EXPECT_EQ(kept.count, 2u);
    EXPECT_EQ(grainSteps.positions, (std::vector<long> { 3, 6, 14 }));

    const std::vector<std::string> particles = { "ddd..d", "", "", "d...ddd" };
    RecordingProgress groatsSteps;
    const GroatsResult all = run(GroatsParams { 45, 70, 0 }, colourPicture(20, 14, particles, 3, 3), {}, groatsSteps);
    EXPECT_EQ(all.rows.size(), 2u);
    EXPECT_EQ(groatsSteps.positions, (std::vector<long> { 3, 3, 6, 6, 14 }));
}

TEST(GroatsExamples, RingAndLightArea)
{
    // Outer contour 24 points; interior 16 cells, 2 of them dark; the 3 x 3 hole counts nowhere.
    const std::vector<std::string> ring
        = { "ddddddd", "dLLdLLd", "dL...Ld", "dd...Ld", "dL...Ld", "dLLLLLd", "ddddddd" };
    const Picture p = colourPicture(20, 14, ring);
    const GroatsResult fast = groats(p, 20);
    const GrainDirectRun direct = directGroats(p, 45, 70, 20, DisplayOptions {});
    ASSERT_EQ(fast.outcome, AnalysisOutcome::Done);
    const std::vector<GrainDirectRow> rows = directRows(fast.rows);
    EXPECT_EQ(rows, direct.rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].length, 10); // sqrt(7^2 + 7^2)
    EXPECT_EQ(rows[0].area, 40);
    EXPECT_EQ(rows[0].perimeter, 28);
    EXPECT_EQ(rows[0].lightArea, 38);
    EXPECT_TRUE(fast.lengthPicture == direct.lengthPicture);
    EXPECT_TRUE(fast.numbersPicture == direct.numbersPicture);
    EXPECT_EQ(fast.labelX, direct.labelX);
}

TEST(GroatsExamples, OnlyDarkPixelsStartParticles)
{
    // Only light pixels: never found.
    EXPECT_EQ(groats(colourPicture(20, 14, { "LLL", "LLL", "LLL" }), 0).outcome, AnalysisOutcome::NothingFound);
    // A light top-left pixel: the particle starts at the first dark pixel in raster order.
    const GroatsResult result = groats(colourPicture(20, 14, { "Ldd", "ddd", "ddd" }, 4, 3), 0);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(result.labelX, std::vector<int32_t> { 5 });
    EXPECT_EQ(result.labelY, std::vector<int32_t> { 3 });
    // A particle touching column W - 2 is erased and not measured.
    EXPECT_EQ(groats(colourPicture(20, 14, { "ddd", "ddd" }, 16, 5), 0).outcome, AnalysisOutcome::NothingFound);
    EXPECT_EQ(GroatsParams::innerMinimum(100), 101);
}

TEST(GroatsExamples, TraceAroundALightLoopEnds)
{
    // The dark pixel starts a trace that walks into the loop of light pixels above it and would circle
    // it for ever without coming back to the start.
    const std::vector<std::string> art = { "...L.....", "...L.L...", "...L..L..", "..L.L.L..", "...Ld.L.." };
    for (bool white : { false, true }) {
        SCOPED_TRACE(white ? "white background" : "black background");
        DisplayOptions options;
        options.backgroundIsBlack = !white;
        const Picture p = colourPicture(16, 12, art, 3, 3, white);
        const GrainDirectRun direct = directGroats(p, 45, 70, 0, options);
        EXPECT_TRUE(direct.endedByRepeat);
        NullProgress progress;
        const GroatsResult fast = run(GroatsParams { 45, 70, 0 }, p, options, progress);
        ASSERT_EQ(fast.outcome, AnalysisOutcome::Done);
        EXPECT_EQ(fast.endlessTraces, 1u);
        EXPECT_EQ(directRows(fast.rows), direct.rows);
        EXPECT_TRUE(fast.numbersPicture == direct.numbersPicture);
        EXPECT_TRUE(fast.lengthPicture == direct.lengthPicture);
    }
}

} // namespace sift::test
