/*
 * Checks the fast flour, binary-contour and colour-contour analyses against the literal reference
 * engine on seeded random pictures. Each case draws a size, a picture, a filter and display
 * options from one generator, then runs both engines. It compares the outcome, the numbered rows,
 * the label positions and the drawn pictures. When the reference numbers nothing, only the
 * NothingFound outcome is checked for that case.
 */
#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"
#include "analysis/flour_analysis.h"
#include "analysis_fixtures.h"
#include "direct_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using namespace sift;
using namespace sift::test;

namespace {

// Draws the display options of one case from the shared generator: a black background seven times
// in ten, transparent text half the time, and in half the cases green, blue and purple for fill,
// line and text. All three coin flips are drawn on every call, so every later picture depends only
// on the seed.
DisplayOptions randomOptions(std::mt19937& rng)
{
    DisplayOptions options;
    options.backgroundIsBlack = std::bernoulli_distribution(0.7)(rng);
    options.transparentText = std::bernoulli_distribution(0.5)(rng);
    if (std::bernoulli_distribution(0.5)(rng)) {
        options.darkFillColour = makeColour(0, 128, 0);
        options.lineColour = makeColour(0, 0, 255);
        options.textColour = makeColour(128, 0, 128);
    }
    return options;
}

} // namespace

// Random pictures of rings, islands, lines and noise, every background and filter, near the frame
// lines too: the engine must give exactly the rows, label positions and pixels of the literal one.
TEST(EngineDirect, FlourMatchesTheLiteralEngine)
{
    // A fixed seed makes every case reproducible; the trace below names the case, its size and its
    // filter, so a failing case can be found again.
    std::mt19937 rng(20240531);
    int measuredRuns = 0;
    for (int i = 0; i < 300; ++i) {
        // Sizes start at 3, so in small pictures most pixels lie on or next to the frame lines.
        const int w = std::uniform_int_distribution<int>(3, 70)(rng);
        const int h = std::uniform_int_distribution<int>(3, 50)(rng);
        const double density = std::uniform_real_distribution<double>(0.1, 0.7)(rng);
        const Picture picture = randomBinaryPicture(rng, w, h, density);
        // Filters from 0 to 14 fall both below and above the point counts of small contours, so
        // both kept and dropped particles occur.
        const int filter = std::uniform_int_distribution<int>(0, 14)(rng);
        const DisplayOptions options = randomOptions(rng);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(w) + " x " + std::to_string(h) + ", F "
            + std::to_string(filter));

        // The literal engine is the reference, and its rows list the numbered particles; level
        // only matters for colour contours, so it is 0 here.
        const DirectRun direct = directRun(DirectVariant::Flour, picture, filter, 0, options);
        NullProgress progress;
        const FlourResult result = run(FlourParams { filter }, picture, options, progress);
        // No reference rows means the fast engine must report NothingFound, and the case is not
        // counted in measuredRuns.
        if (direct.rows.empty()) {
            EXPECT_EQ(result.outcome, AnalysisOutcome::NothingFound);
            continue;
        }
        ++measuredRuns;
        // ASSERT ends the whole test on a wrong outcome or row count, before the loop below
        // indexes particles by the reference's row numbers.
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
        ASSERT_EQ(result.particles.size(), direct.rows.size());
        for (std::size_t r = 0; r < direct.rows.size(); ++r) {
            const ParticleMeasure& m = result.particles[r];
            // Particles are numbered 1, 2, 3, ... in row order.
            EXPECT_EQ(m.number, int64_t(r) + 1);
            EXPECT_EQ(m.length, direct.rows[r].length) << "row " << r + 1;
            EXPECT_EQ(m.width, direct.rows[r].width) << "row " << r + 1;
            EXPECT_EQ(m.area, direct.rows[r].area) << "row " << r + 1;
            EXPECT_EQ(m.perimeter, direct.rows[r].perimeter) << "row " << r + 1;
            EXPECT_FALSE(m.lightArea);
        }
        // Label positions are derived from the particle rows and copied into std::vector<int> to
        // compare with the reference vectors element by element.
        const LabelPositions labels = labelPositions(result.particles);
        EXPECT_EQ(std::vector<int>(labels.x.begin(), labels.x.end()), direct.labelX);
        EXPECT_EQ(std::vector<int>(labels.y.begin(), labels.y.end()), direct.labelY);
        // The reference pictures are compared after toBit8, against the fast engine's pictures as
        // they come.
        EXPECT_EQ(result.lengthPicture, direct.lengthPicture.toBit8());
        EXPECT_EQ(result.numbersPicture, direct.numbersPicture.toBit8());
    }
    // Noise leaves many runs without a particle of ten contour points once a hole beside a contour no
    // longer splits off the rest of its row.
    EXPECT_GT(measuredRuns, 100);
}

// Fewer, larger particles: discs and rings up to 80 pixels across with ragged edges, so that the chord
// and width come from long contours with many hull vertices.
TEST(EngineDirect, FlourMatchesTheLiteralEngineOnLargeParticles)
{
    // Each of the six pictures holds eight blobs on a 260 x 200 1-bit canvas and is measured with
    // filter 10.
    std::mt19937 rng(31337);
    for (int i = 0; i < 6; ++i) {
        const int w = 260;
        const int h = 200;
        Picture picture(w, h, PixelFormat::Bit1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int blob = 0; blob < 8; ++blob) {
            // Centres stay at least 20 pixels inside each edge; radii run from 5 to 40.
            const double cx = 20 + unit(rng) * (w - 40);
            const double cy = 20 + unit(rng) * (h - 40);
            const double r = 5 + unit(rng) * 35;
            // Four blobs in ten become rings with an inner radius of 0.4 r; otherwise hole is 0
            // and d >= hole always holds.
            const double hole = unit(rng) < 0.4 ? r * 0.4 : 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double d = std::hypot(x - cx, y - cy);
                    // The edge test adds a fresh offset in [-1, 1) per pixel, which makes the
                    // outline ragged; one value is drawn for every pixel of the picture for each
                    // blob, near the disc or not.
                    if (d <= r + unit(rng) * 2 - 1 && d >= hole)
                        setBit(picture, x, y);
                }
        }
        const DisplayOptions options = randomOptions(rng);
        const DirectRun direct = directRun(DirectVariant::Flour, picture, 10, 0, options);
        NullProgress progress;
        const FlourResult result = run(FlourParams { 10 }, picture, options, progress);
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_GE(direct.rows.size(), 1u); // the blobs may overlap into one
        // ASSERT keeps the row loop from reading past the fast engine's particles when the counts
        // differ.
        ASSERT_EQ(result.particles.size(), direct.rows.size());
        for (std::size_t r = 0; r < direct.rows.size(); ++r) {
            const ParticleMeasure& m = result.particles[r];
            EXPECT_EQ(m.length, direct.rows[r].length) << "row " << r + 1;
            EXPECT_EQ(m.width, direct.rows[r].width) << "row " << r + 1;
            EXPECT_EQ(m.area, direct.rows[r].area) << "row " << r + 1;
            EXPECT_EQ(m.perimeter, direct.rows[r].perimeter) << "row " << r + 1;
        }
        EXPECT_EQ(result.lengthPicture, direct.lengthPicture.toBit8());
        EXPECT_EQ(result.numbersPicture, direct.numbersPicture.toBit8());
    }
}

// Same random set-up as the flour test with its own seed; for binary contours only the outcome,
// the count of numbered contours and the numbers picture are compared.
TEST(EngineDirect, BinaryContoursMatchTheLiteralEngine)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 150; ++i) {
        const int w = std::uniform_int_distribution<int>(3, 60)(rng);
        const int h = std::uniform_int_distribution<int>(3, 45)(rng);
        const Picture picture = randomBinaryPicture(rng, w, h, std::uniform_real_distribution<double>(0.1, 0.7)(rng));
        const int filter = std::uniform_int_distribution<int>(0, 14)(rng);
        const DisplayOptions options = randomOptions(rng);
        SCOPED_TRACE("case " + std::to_string(i));

        const DirectRun direct = directRun(DirectVariant::BinaryContours, picture, filter, 0, options);
        NullProgress progress;
        const ContourResult result = run(BinaryContoursParams { filter }, picture, options, progress);
        // numbered is the reference's count of numbered contours; zero must give NothingFound.
        if (direct.numbered == 0) {
            EXPECT_EQ(result.outcome, AnalysisOutcome::NothingFound);
            continue;
        }
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
        EXPECT_EQ(result.count, std::size_t(direct.numbered));
        EXPECT_EQ(result.numbersPicture, direct.numbersPicture.toBit8());
    }
}

TEST(EngineDirect, ColourContoursMatchTheLiteralEngine)
{
    std::mt19937 rng(4242);
    for (int i = 0; i < 150; ++i) {
        const int w = std::uniform_int_distribution<int>(3, 60)(rng);
        const int h = std::uniform_int_distribution<int>(3, 45)(rng);
        // Blobs of a bright colour with random shades on a dark ground, noise in between.
        const Picture mask = randomBinaryPicture(rng, w, h, std::uniform_real_distribution<double>(0.1, 0.7)(rng));
        // A 24-bit picture built from a random mask: three bytes per pixel, written channel by
        // channel.
        Picture picture(w, h, PixelFormat::Bit24);
        std::uniform_int_distribution<int> shade(0, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* px = picture.row(y) + 3 * x;
                const bool object = mask.indexAt(x, y) == 1;
                // Object channels take 60 + (0..255 mod 196), that is 60 to 255; ground channels
                // take 0..255 mod 60, that is 0 to 59; each channel gets its own draw.
                for (int c = 0; c < 3; ++c)
                    px[c] = uint8_t(object ? 60 + shade(rng) % 196 : shade(rng) % 60);
            }
        const int filter = std::uniform_int_distribution<int>(0, 14)(rng);
        // The level, 30 to 90, straddles 60, where the object and ground shade ranges meet.
        const int level = std::uniform_int_distribution<int>(30, 90)(rng);
        const DisplayOptions options = randomOptions(rng);
        SCOPED_TRACE("case " + std::to_string(i));

        // The same level goes to the reference here and into ColourContoursParams for the fast
        // run.
        const DirectRun direct = directRun(DirectVariant::ColourContours, picture, filter, level, options);
        NullProgress progress;
        const ContourResult result = run(ColourContoursParams { level, filter }, picture, options, progress);
        if (direct.numbered == 0) {
            EXPECT_EQ(result.outcome, AnalysisOutcome::NothingFound);
            continue;
        }
        ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
        EXPECT_EQ(result.count, std::size_t(direct.numbered));
        // Unlike the other two tests, the reference numbers picture is compared as it is, without
        // toBit8.
        EXPECT_EQ(result.numbersPicture, direct.numbersPicture);
    }
}
