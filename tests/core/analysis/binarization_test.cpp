/*
 * Checks that binarization's run turns a picture into a 1-bit black and white one, using an
 * inclusive window on the brightness (B + G + R) div 3. White is index 1, and the check covers
 * both 24-bit and palette input.
 */
#include "analysis/binarization.h"

#include <gtest/gtest.h>

using namespace sift;

namespace {

// A one-row 24-bit picture of the given (B, G, R) pixels.
Picture rowOf(const std::vector<std::array<uint8_t, 3>>& pixels)
{
    Picture p(int(pixels.size()), 1, PixelFormat::Bit24);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            p.row(0)[3 * i + std::size_t(c)] = pixels[i][std::size_t(c)];
    return p;
}

std::string bits(const Picture& p)
{
    std::string s;
    // Reads back each pixel's palette index as '0' or '1', one character per column.
    for (int x = 0; x < p.width(); ++x)
        s += char('0' + p.indexAt(x, 0));
    return s;
}

std::string binarize(const Picture& p, int lower, int upper)
{
    NullProgress progress;
    // Every call also checks that the run was not cancelled and that the result is 1 bit.
    const BinarizationResult result = run(BinarizationParams { lower, upper }, p, progress);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.picture.format(), PixelFormat::Bit1);
    return bits(result.picture);
}

} // namespace

TEST(Binarization, BrightnessWindowDecidesWhite)
{
    // Brightness (B + G + R) div 3: 34, 35, 254 (sum 764), 255, 0, 100.
    const Picture p = rowOf(
        { { 35, 35, 34 }, { 35, 35, 35 }, { 255, 255, 254 }, { 255, 255, 255 }, { 0, 0, 0 }, { 100, 100, 100 } });
    struct Case {
        int lower, upper;
        const char* bits;
    };
    // Both ends of the window are inclusive: 35..255 whitens brightness 35 but not 34, and
    // 100..100 leaves only the last pixel white.
    const Case cases[] = {
        { 35, 255, "011101" }, // the defaults
        { 0, 255, "111111" },
        { 100, 100, "000001" },
        { 35, 254, "011001" },
        { 0, 34, "100010" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(binarize(p, c.lower, c.upper), c.bits) << c.lower << ".." << c.upper;
}

TEST(Binarization, ResultIsBlackAndWhiteWithWhiteAsBitOne)
{
    const Picture p = rowOf({ { 200, 200, 200 }, { 10, 10, 10 } });
    NullProgress progress;
    const Picture out = run(BinarizationParams {}, p, progress).picture;
    ASSERT_EQ(out.palette().size(), 2u);
    EXPECT_EQ(out.palette()[0], makeColour(0, 0, 0));
    EXPECT_EQ(out.palette()[1], makeColour(255, 255, 255));
    EXPECT_EQ(out.colourAt(0, 0), makeColour(255, 255, 255));
    EXPECT_EQ(out.colourAt(1, 0), makeColour(0, 0, 0));
}

TEST(Binarization, PalettePicturesAreTakenThroughTheirColours)
{
    Picture p(3, 1, PixelFormat::Bit8);
    p.setPalette({ makeColour(34, 35, 35), makeColour(35, 35, 35), makeColour(255, 0, 0) });
    p.row(0)[0] = 0;
    p.row(0)[1] = 1;
    p.row(0)[2] = 2; // brightness 85
    // Palette entries are judged by their colours. (34, 35, 35) averages 104 div 3 = 34 and falls
    // outside; the red entry averages 85, which is inside at 35 but outside at 86.
    EXPECT_EQ(binarize(p, 35, 255), "011");
    EXPECT_EQ(binarize(p, 86, 255), "000");
}
