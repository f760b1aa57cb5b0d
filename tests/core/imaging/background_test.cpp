#include "imaging/background.h"

#include <gtest/gtest.h>

using namespace sift;

namespace {

// A 24-bit picture whose pixel (x, y) is grey level shade(x, y).
template <typename F> Picture greyPicture(int w, int h, F shade)
{
    Picture p(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = shade(x, y);
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = px[1] = px[2] = v;
        }
    return p;
}

} // namespace

TEST(Background, SamplesEveryThirdPixelOfEveryThirdRowInsideTheRegisteredSize)
{
    // 7 x 7: rows 0 and 3 (row 6 is not < 7 - 1), pixels 0 and 3 of each: 4 samples.
    const Picture dark = greyPicture(7, 7, [](int, int) { return uint8_t(0); });
    const BackgroundCounts c = countBackground(dark, 7, 7);
    EXPECT_EQ(c.dark, 4);
    EXPECT_EQ(c.light, 0);
    EXPECT_TRUE(c.isBlack());

    // Only the unsampled columns 1, 2, 4, 5, 6 are light: the sampled ones decide.
    const Picture stripes = greyPicture(7, 7, [](int x, int) { return uint8_t(x % 3 == 0 ? 10 : 250); });
    EXPECT_TRUE(countBackground(stripes, 7, 7).isBlack());
}

TEST(Background, BrightnessIsTheTruncatedMeanOfTheThreeChannels)
{
    Picture p(2, 2, PixelFormat::Bit24);
    // (255 + 128 + 0) / 3 = 127 -> dark; (255 + 129 + 0) / 3 = 128 -> light
    uint8_t* px = p.row(0);
    px[0] = 255, px[1] = 128, px[2] = 0;
    EXPECT_EQ(countBackground(p, 2, 2).dark, 1);
    px[1] = 129;
    EXPECT_EQ(countBackground(p, 2, 2).light, 1);
}

TEST(Background, HalfDarkHalfLightAndNoSamplesGiveWhite)
{
    // Two samples per row at x = 0 (dark) and x = 3 (light), rows 0 and 3.
    const Picture half = greyPicture(5, 5, [](int x, int) { return uint8_t(x < 2 ? 0 : 255); });
    const BackgroundCounts c = countBackground(half, 5, 5);
    EXPECT_EQ(c.dark, c.light);
    EXPECT_FALSE(c.isBlack());
    EXPECT_FALSE(countBackground(greyPicture(1, 1, [](int, int) { return uint8_t(0); }), 1, 1).isBlack());
}

TEST(Background, OneBitLooksAtTheLeftmostBitOfEveryThirdByte)
{
    // 64 pixels wide: bytes 0, 3, 6 are sampled ((64 - 1) div 8 = 7). Bytes hold 0x7F: the
    // leftmost pixel is clear although seven of eight are set, so every sample is dark.
    Picture p(64, 4, PixelFormat::Bit1);
    for (int y = 0; y < 4; ++y)
        for (int b = 0; b < 8; ++b)
            p.row(y)[b] = 0x7F;
    BackgroundCounts c = countBackground(p, 64, 4);
    EXPECT_EQ(c.dark, 3 * 1); // rows 0 only (row 3 is not < 3)
    EXPECT_TRUE(c.isBlack());
    // The bit decides, not the palette: an inverted palette changes nothing.
    p.setPalette({ makeColour(255, 255, 255), makeColour(0, 0, 0) });
    for (int b = 0; b < 8; ++b)
        p.row(0)[b] = 0x80;
    c = countBackground(p, 64, 4);
    EXPECT_EQ(c.light, 3);
    EXPECT_FALSE(c.isBlack());
}

TEST(Background, OtherDepthsCountNothingAndPalettedPicturesAreConverted)
{
    for (PixelFormat f : { PixelFormat::Bit15, PixelFormat::Bit16, PixelFormat::Bit32 }) {
        Picture p(10, 10, f); // all zero: black pixels, still no samples
        const BackgroundCounts c = detectBackground(p, 10, 10);
        EXPECT_EQ(c.dark + c.light, 0);
        EXPECT_FALSE(c.isBlack());
        EXPECT_EQ(p.format(), f);
    }
    Picture grey(10, 10, PixelFormat::Bit8); // index 0 of the grey ramp: black
    EXPECT_TRUE(detectBackground(grey, 10, 10).isBlack());
    EXPECT_EQ(grey.format(), PixelFormat::Bit24);
}

TEST(Background, ARegisteredSizeLargerThanThePictureReadsNoFurther)
{
    const Picture small = greyPicture(4, 4, [](int, int) { return uint8_t(0); });
    const BackgroundCounts c = countBackground(small, 4000, 4000);
    EXPECT_EQ(c.dark, 4); // rows 0, 3 x pixels 0, 3
    Picture bits(8, 4, PixelFormat::Bit1);
    EXPECT_EQ(countBackground(bits, 800, 4).dark, 1); // only byte 0 of row 0 exists
}
