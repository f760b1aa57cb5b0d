/*
 * Checks the two contour variants against small drawn pictures: Kontur1Bit on 1-bit input and
 * Kontur24Bit on 24-bit input. The tests look at the colours the numbers picture gets for the
 * contour, the inside, holes, the background and the label. They also check how the size filter
 * and the brightness level decide between Done and NothingFound, and where the colour variant's
 * right frame lies. Binary inputs come from binaryPicture, and colour inputs from colourPicture
 * here; both place an art grid at a left and top offset.
 */
#include "analysis/kontur1bit.h"
#include "analysis/kontur24bit.h"
#include "analysis_fixtures.h"
#include "base/image_error.h"

#include <gtest/gtest.h>

using namespace sift;
using namespace sift::test;

namespace {

constexpr Colour kWhite = makeColour(255, 255, 255);
constexpr Colour kRed = makeColour(255, 0, 0);
constexpr Colour kBlack = makeColour(0, 0, 0);

// A 24-bit picture of grey level background with an art of '#' pixels in colour and '.' in background.
Picture colourPicture(
    int w, int h, Colour background, const std::vector<std::string>& art, int left, int top, Colour particle)
{
    // Each Bit24 pixel takes three bytes in its row, stored blue, green, red, as the writes below
    // follow.
    Picture p(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Colour c = background;
            const int r = y - top;
            const int col = x - left;
            // Art rows may differ in length. Cells past a row's end, or outside the art, take the
            // background colour.
            if (r >= 0 && r < int(art.size()) && col >= 0 && col < int(art[std::size_t(r)].size())
                && art[std::size_t(r)][std::size_t(col)] == '#')
                c = particle;
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = colourBlue(c);
            px[1] = colourGreen(c);
            px[2] = colourRed(c);
        }
    return p;
}

} // namespace

TEST(ContourVariants, BinaryFillsRedOutlinesBlackAndNumbersBelowLeft)
{
    const std::vector<std::string> block(12, std::string(12, '#'));
    NullProgress progress;
    DisplayOptions options;
    options.transparentText = true;
    // The 12x12 block covers columns 20..31 and rows 10..21, so (20, 10) and (31, 21) are corners
    // of its contour.
    const ContourResult result = run(Kontur1BitParams {}, binaryPicture(60, 40, block, 20, 10), options, progress);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    EXPECT_EQ(result.count, 1u);
    const Picture& p = result.numbersPicture;
    EXPECT_EQ(p.format(), PixelFormat::Bit8);
    EXPECT_EQ(p.colourAt(20, 10), kBlack) << "contour";
    EXPECT_EQ(p.colourAt(31, 21), kBlack) << "contour";
    // (25, 15) lies well inside the block, off its border, so it shows the fill colour, which the
    // test expects to be red with default options.
    EXPECT_EQ(p.colourAt(25, 15), kRed) << "inside";
    // "1" with its box at (18, 12): the glyph's top pixel is column 2, row 1 of the box.
    EXPECT_EQ(p.colourAt(20, 13), kBlack);
    // With transparent text, box pixels off the glyph keep what was there, and (19, 13) is
    // background left of the block.
    EXPECT_EQ(p.colourAt(19, 13), kWhite) << "left of the particle, off the glyph";
}

TEST(ContourVariants, BinaryFilterAndNothingFound)
{
    NullProgress progress;
    const Picture picture = binaryPicture(40, 30, { "###", "###", "###" }, 10, 10);
    // The boundary lies between 9 and 10: a filter of 10 drops the 3x3 block and leaves nothing,
    // while 9 keeps it.
    EXPECT_EQ(
        run(Kontur1BitParams { 10 }, picture, DisplayOptions {}, progress).outcome, AnalysisOutcome::NothingFound);
    EXPECT_EQ(run(Kontur1BitParams { 9 }, picture, DisplayOptions {}, progress).outcome, AnalysisOutcome::Done);
    // The 1-bit variant rejects a 24-bit picture with ImageError rather than reading it.
    EXPECT_THROW(run(Kontur1BitParams {}, picture.toBit24(), DisplayOptions {}, progress), ImageError);
}

TEST(ContourVariants, ColourLevelSeparatesParticleFromBackground)
{
    // Black background, T = 45: brightness 45 is background, 46 particle.
    const std::vector<std::string> block(8, std::string(8, '#'));
    for (const auto& [shade, found] : { std::pair { 45, false }, std::pair { 46, true } }) {
        // Equal channels make the brightness, the mean of the three channels, equal to the shade
        // itself.
        const Colour particle = makeColour(uint8_t(shade), uint8_t(shade), uint8_t(shade));
        NullProgress progress;
        // A filter of 20 is below the length of the 8x8 block's border, so only the level decides
        // the outcome.
        const ContourResult result = run(Kontur24BitParams { 45, 20 },
            colourPicture(40, 30, kBlack, block, 10, 10, particle), DisplayOptions {}, progress);
        EXPECT_EQ(result.outcome == AnalysisOutcome::Done, found) << shade;
    }
    // On a white background the level mirrors: particle when brightness < 255 - T.
    DisplayOptions white;
    white.backgroundIsBlack = false;
    NullProgress progress;
    // 255 - 45 = 210, so brightness 209 is below the level and counts as particle, while 210 is
    // not and leaves nothing found.
    EXPECT_EQ(run(Kontur24BitParams { 45, 20 }, colourPicture(40, 30, kWhite, block, 10, 10, makeColour(209, 209, 209)),
                  white, progress)
                  .outcome,
        AnalysisOutcome::Done);
    EXPECT_EQ(run(Kontur24BitParams { 45, 20 }, colourPicture(40, 30, kWhite, block, 10, 10, makeColour(210, 210, 210)),
                  white, progress)
                  .outcome,
        AnalysisOutcome::NothingFound);
}

TEST(ContourVariants, ColourKeepsParticleColoursAndLeavesHolesWhite)
{
    const Colour green = makeColour(20, 200, 40);
    // A 10x8 ring with walls two pixels thick around a 6x4 hole, placed at (10, 10).
    const std::vector<std::string> ring = { "##########", "##########", "##......##", "##......##", "##......##",
        "##......##", "##########", "##########" };
    DisplayOptions options;
    options.transparentText = true;
    NullProgress progress;
    const ContourResult result
        = run(Kontur24BitParams {}, colourPicture(40, 30, kBlack, ring, 10, 10, green), options, progress);
    ASSERT_EQ(result.outcome, AnalysisOutcome::Done);
    const Picture& p = result.numbersPicture;
    EXPECT_EQ(p.format(), PixelFormat::Bit24);
    // (19, 17) is the ring's bottom-right corner (columns 10..19, rows 10..17), which lies on the
    // traced outer contour.
    EXPECT_EQ(p.colourAt(19, 17), kBlack) << "outer contour";
    // (18, 16) is in the inner layer of the two-pixel wall, not on the outer contour, so it keeps
    // the source green.
    EXPECT_EQ(p.colourAt(18, 16), green) << "inside the ring";
    // (15, 14) is art column 5, row 4, inside the hole. The hole is not filled from the source and
    // stays white.
    EXPECT_EQ(p.colourAt(15, 14), kWhite) << "the hole";
    EXPECT_EQ(p.colourAt(5, 5), kWhite) << "background";
}

TEST(ContourVariants, ColourFrameIsTheSecondColumnFromTheRight)
{
    NullProgress progress;
    const std::vector<std::string> block(4, std::string(4, '#'));
    const Colour grey = makeColour(200, 200, 200);
    // Columns 34..37 of W = 40: clear of x = W - 2 = 38.
    EXPECT_EQ(run(Kontur24BitParams { 45, 0 }, colourPicture(40, 30, kBlack, block, 34, 10, grey), DisplayOptions {},
                  progress)
                  .outcome,
        AnalysisOutcome::Done);
    // One column further right the block covers 35..38 and reaches x = 38, so its contour touches
    // the frame and it is dropped.
    EXPECT_EQ(run(Kontur24BitParams { 45, 0 }, colourPicture(40, 30, kBlack, block, 35, 10, grey), DisplayOptions {},
                  progress)
                  .outcome,
        AnalysisOutcome::NothingFound);
}
