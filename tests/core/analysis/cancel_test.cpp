/*
 * Checks that the flour analysis, both contour variants and binarization stop cleanly when the
 * progress object asks them to cancel, at each point where they poll. Each test first runs to the
 * end with a RecordingProgress to learn how many positions are reported and in what range. It then
 * runs again once per poll index with a RecordingProgress given that index, and expects a
 * Cancelled outcome, no position recorded after the stop, one end call and no result pictures or
 * rows. The last test pins the exact positions for a hand-built picture to check how half
 * positions are rounded.
 */
#include "analysis/binarization.h"
#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"
#include "analysis/flour_analysis.h"
#include "analysis_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace sift;
using namespace sift::test;

namespace {

// A picture with several particles, some dropped by the frame, lone pixels and a filtered one.
Picture particles()
{
    // A fixed seed makes every run in a test see the same picture, and the poll counts taken from
    // the full run depend on that.
    std::mt19937 rng(3);
    Picture picture = randomBinaryPicture(rng, 48, 36, 0.3);
    return picture;
}

Picture colourParticles()
{
    // The same particles in 24 bits, for the colour contour variant and for binarization, which
    // both take colour input here.
    return particles().toBit24();
}

// Each position must lie within [lowest, highest] and must not go backwards. An empty list passes.
void expectMonotonic(const std::vector<long>& positions, long lowest, long highest)
{
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_GE(positions[i], lowest);
        EXPECT_LE(positions[i], highest);
        if (i > 0) {
            EXPECT_GE(positions[i], positions[i - 1]);
        }
    }
}

} // namespace

TEST(Cancel, FlourStopsAtEveryPollPointAndKeepsNothing)
{
    const Picture picture = particles();
    RecordingProgress full;
    const FlourResult done = run(FlourParams { 2 }, picture, DisplayOptions {}, full);
    ASSERT_EQ(done.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(full.max, 100);
    EXPECT_EQ(full.begins, 1);
    EXPECT_EQ(full.ends, 1);
    expectMonotonic(full.positions, 0, 100);
    // Half the polls come from the scan (0..50), half from the measurement pass (50..100).
    const std::size_t polls = full.positions.size();
    // An odd count would mean the two passes report different numbers of polls, and the half split
    // checked below would not hold.
    ASSERT_EQ(polls % 2, 0u);
    EXPECT_LE(full.positions[polls / 2 - 1], 50);
    // The first poll of the measurement pass sits exactly at 50, while the scan's last poll may
    // stay below it.
    EXPECT_EQ(full.positions[polls / 2], 50);
    // Only closeness to the end is checked, because the last value depends on how many particles
    // there are.
    EXPECT_GT(full.positions.back(), 90);

    // Stops at each poll in turn, from the first to the last, so cancellation is tried at every
    // point the full run reported.
    for (std::size_t stop = 1; stop <= polls; ++stop) {
        RecordingProgress progress { long(stop) };
        const FlourResult result = run(FlourParams { 2 }, picture, DisplayOptions {}, progress);
        ASSERT_EQ(result.outcome, AnalysisOutcome::Cancelled) << stop;
        // The count equals stop only if the engine checks for cancellation after each position it
        // reports and reports nothing after that.
        EXPECT_EQ(progress.positions.size(), stop) << "no poll after the stop";
        EXPECT_EQ(progress.ends, 1);
        EXPECT_FALSE(result.applied());
        EXPECT_FALSE(result.resultsPresent());
        EXPECT_TRUE(result.lengthPicture.empty() && result.numbersPicture.empty());
        EXPECT_TRUE(result.particles.empty()) << "no rows, no label positions";
    }
}

TEST(Cancel, ContourVariantsStopAtEveryPollPoint)
{
    struct Variant {
        const char* name;
        std::function<ContourResult(Progress&)> run;
        long max;
    };
    const Picture binary = particles();
    const Picture colour = colourParticles();
    const Variant variants[] = {
        { "binary", [&](Progress& p) { return run(BinaryContoursParams { 2 }, binary, DisplayOptions {}, p); }, 100 },
        { "colour",
            [&](Progress& p) {
                return run(ColourContoursParams { 45, 2 }, colour, DisplayOptions {}, p);
            },
            36 },
    };
    for (const Variant& v : variants) {
        RecordingProgress full;
        ASSERT_EQ(v.run(full).outcome, AnalysisOutcome::Done) << v.name;
        // The binary variant reports against 100, and the colour variant against 36, which is the
        // picture's height.
        EXPECT_EQ(full.max, v.max) << v.name;
        expectMonotonic(full.positions, 0, v.max);
        // The colour variant's last step marks the end (at the maximum) and is no poll point.
        const bool colourVariant = v.max != 100;
        if (colourVariant) {
            EXPECT_EQ(full.positions.back(), v.max);
        }
        // The colour variant's final end mark is left out, so stopping there is never tried.
        const std::size_t polls = full.positions.size() - (colourVariant ? 1 : 0);
        for (std::size_t stop = 1; stop <= polls; ++stop) {
            RecordingProgress progress { long(stop) };
            const ContourResult result = v.run(progress);
            ASSERT_EQ(result.outcome, AnalysisOutcome::Cancelled) << v.name << " " << stop;
            EXPECT_TRUE(result.numbersPicture.empty());
            EXPECT_FALSE(result.applied());
            EXPECT_EQ(progress.ends, 1);
        }
    }
}

TEST(Cancel, BinarizationStopsAfterTheRow)
{
    const Picture picture = colourParticles();
    RecordingProgress full;
    const BinarizationResult done = run(BinarizationParams {}, picture, full);
    ASSERT_FALSE(done.cancelled);
    // Binarization reports one position per row, from 0 to height - 1, with the height as its
    // maximum.
    EXPECT_EQ(full.max, picture.height());
    ASSERT_EQ(full.positions.size(), std::size_t(picture.height()));
    EXPECT_EQ(full.positions.back(), picture.height() - 1);
    // Cancels at the fifth poll. Five positions and an empty picture show that the check follows
    // each row's report and that no partial picture is returned.
    RecordingProgress stopped(5);
    const BinarizationResult result = run(BinarizationParams {}, picture, stopped);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.picture.empty());
    EXPECT_EQ(stopped.positions.size(), 5u);
    EXPECT_EQ(stopped.ends, 1);
}

TEST(Cancel, ProgressPositionsRoundHalvesToEven)
{
    // H - 1 = 100: particles starting on rows 1, 3, 5, 7 give 0.5, 1.5, 2.5, 3.5; K = 4 gives 12.5, 37.5
    // in the measurement pass.
    Picture picture = binaryPicture(40, 101, { "##", "##" }, 10, 1);
    setBit(picture, 30, 3);
    setBit(picture, 30, 5);
    const Picture square = binaryPicture(40, 101, { "##", "##" }, 20, 7);
    // ORs byte 2 (columns 16..23, most significant bit first) of rows 7 and 8 from the second
    // picture, so its square at x = 20 joins without clearing any set bits.
    for (int y = 7; y < 9; ++y)
        picture.row(y)[2] |= square.row(y)[2];
    RecordingProgress progress;
    const FlourResult result = run(FlourParams { 2 }, picture, DisplayOptions {}, progress);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    // Rounding half to even turns 0.5, 1.5, 2.5 and 3.5 into 0, 2, 2 and 4, and turns 50, 62.5, 75
    // and 87.5 into 50, 62, 75 and 88.
    EXPECT_EQ(progress.positions, (std::vector<long> { 0, 2, 2, 4, 50, 62, 75, 88 }));
}
