/*
 * Tests clampToByte and the colour adjustments on small pictures whose B, G, R bytes are set
 * directly. Each adjustment returns an AdjustResult. Its outcome says whether it ran or why it
 * refused, and its flag is true when a paletted picture was first converted to Bit24. That
 * conversion is reported even when the adjustment then refuses. Refused pictures that were not
 * converted are compared with a copy taken beforehand and must still equal it.
 */
#include "imaging/colour_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace sift;

namespace {

// Fills every B, G, R byte with a uniform value in [lo, hi]; row padding is left as constructed.
Picture randomColour(std::mt19937& rng, int w, int h, int lo = 0, int hi = 255)
{
    Picture p(w, h, PixelFormat::Bit24);
    std::uniform_int_distribution<int> value(lo, hi);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i)
            p.row(y)[i] = uint8_t(value(rng));
    return p;
}

// Arguments go in stored byte order, blue first.
void setPixel(Picture& p, int x, int y, int b, int g, int r)
{
    p.row(y)[3 * x] = uint8_t(b);
    p.row(y)[3 * x + 1] = uint8_t(g);
    p.row(y)[3 * x + 2] = uint8_t(r);
}

int channel(const Picture& p, int x, int y, int c)
{
    return p.row(y)[3 * x + c];
}

} // namespace

// Rounds halves to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2, 126.5 to 126, 127.5 to 128. It
// clamps to 0..255 and maps NaN to 0.
TEST(ClampToByte, Cases)
{
    const struct {
        double x;
        int expected;
    } cases[]
        = { { -0.1, 0 }, { -1e9, 0 }, { 0, 0 }, { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 127.5, 128 }, { 126.5, 126 },
              { 254.5, 254 }, { 254.6, 255 }, { 255, 255 }, { 255.4, 255 }, { 1e9, 255 }, { std::nan(""), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(clampToByte(c.x), c.expected) << c.x;
}

// At 1 bit, every byte up to (width - 1) / 8 is flipped whole. Width 11 covers bytes 0 and 1, so
// byte 1 goes from 0x20 to 0xDF while byte 2 of each row is kept. Inverting twice restores the
// original exactly.
TEST(Invert, OneBitTwiceGivesBackThePictureAndInvertsPadding)
{
    Picture p(11, 3, PixelFormat::Bit1);
    p.row(1)[0] = 0xA5;
    p.row(1)[1] = 0x20; // bit of x = 10
    const Picture before = p;
    EXPECT_EQ(invertPicture(p), (AdjustResult { AdjustOutcome::Done, false }));
    EXPECT_EQ(p.row(1)[0], 0x5A);
    EXPECT_EQ(p.row(1)[1], 0xDF); // the five padding bits are inverted too
    EXPECT_EQ(p.row(0)[2], 0x00); // bytes past (width - 1) div 8 stay
    invertPicture(p);
    EXPECT_EQ(p, before);
}

// Each 24-bit channel becomes 255 - c, so 0, 255, 10 turn into 255, 0, 245.
TEST(Invert, ColourAndPalettedPictures)
{
    Picture p(3, 2, PixelFormat::Bit24);
    setPixel(p, 0, 0, 0, 255, 10);
    setPixel(p, 2, 1, 255, 255, 255);
    EXPECT_EQ(invertPicture(p), (AdjustResult { AdjustOutcome::Done, false }));
    EXPECT_EQ(channel(p, 0, 0, 0), 255);
    EXPECT_EQ(channel(p, 0, 0, 1), 0);
    EXPECT_EQ(channel(p, 0, 0, 2), 245);
    EXPECT_EQ(channel(p, 2, 1, 0), 0);
    EXPECT_EQ(channel(p, 1, 1, 2), 255);

    Picture grey(5, 2, PixelFormat::Bit8); // grey ramp palette, all index 0 = black
    // The 8-bit picture is converted to 24 bits first, which the true flag reports, and its black
    // becomes 255.
    EXPECT_EQ(invertPicture(grey), (AdjustResult { AdjustOutcome::Done, true }));
    EXPECT_EQ(grey.format(), PixelFormat::Bit24);
    EXPECT_EQ(channel(grey, 4, 1, 1), 255);

    Picture deep(4, 4, PixelFormat::Bit32);
    const Picture deepBefore = deep;
    // A 32-bit picture is refused and stays equal to its copy.
    EXPECT_EQ(invertPicture(deep).outcome, AdjustOutcome::NotColour);
    EXPECT_EQ(deep, deepBefore);
    Picture none;
    EXPECT_EQ(invertPicture(none).outcome, AdjustOutcome::EmptyPicture);
}

// Brightness (b + g + r) / 3 spans 50 to 150 here. Each channel maps to (c - 50) / 100 × 255 and
// then goes through clampToByte. Blue 100 gives 127.5, green 200 gives 382.5 and red 0 gives
// -127.5.
TEST(Autocontrast, StretchesBrightnessRangePerChannel)
{
    Picture p(3, 1, PixelFormat::Bit24);
    setPixel(p, 0, 0, 50, 50, 50);
    setPixel(p, 1, 0, 150, 150, 150);
    setPixel(p, 2, 0, 100, 200, 0); // brightness 100
    EXPECT_EQ(autocontrast(p), (AdjustResult { AdjustOutcome::Done, false }));
    EXPECT_EQ(channel(p, 0, 0, 0), 0);
    EXPECT_EQ(channel(p, 1, 0, 0), 255);
    EXPECT_EQ(channel(p, 2, 0, 0), 128); // 127.5 to the even neighbour
    EXPECT_EQ(channel(p, 2, 0, 1), 255); // 200 is above max
    EXPECT_EQ(channel(p, 2, 0, 2), 0); // 0 is below min
}

TEST(Autocontrast, FullRangeUnchangedSingleBrightnessRefusedWrongDepthRefused)
{
    std::mt19937 rng(1);
    Picture full = randomColour(rng, 20, 10);
    setPixel(full, 0, 0, 0, 0, 0);
    setPixel(full, 1, 0, 255, 255, 255);
    const Picture fullBefore = full;
    // Brightness already spans 0 to 255, so the mapping is the identity and the picture is
    // unchanged.
    EXPECT_EQ(autocontrast(full).outcome, AdjustOutcome::Done);
    EXPECT_EQ(full, fullBefore);

    Picture flat(6, 6, PixelFormat::Bit24);
    flat.fillColour(makeColour(90, 30, 60)); // brightness 60 everywhere
    const Picture flatBefore = flat;
    EXPECT_EQ(autocontrast(flat), (AdjustResult { AdjustOutcome::SingleBrightness, false }));
    EXPECT_EQ(flat, flatBefore);

    Picture bits(9, 9, PixelFormat::Bit1);
    bits.row(3)[0] = 0x81;
    const Picture bitsBefore = bits;
    EXPECT_EQ(autocontrast(bits).outcome, AdjustOutcome::NotColour);
    EXPECT_EQ(equalize(bits).outcome, AdjustOutcome::NotColour);
    EXPECT_EQ(bits, bitsBefore);

    // The 4-bit picture is converted to 24 bits before its single brightness is found. The refusal
    // therefore still reports the conversion, and the format stays Bit24.
    Picture paletted(4, 4, PixelFormat::Bit4);
    EXPECT_EQ(autocontrast(paletted), (AdjustResult { AdjustOutcome::SingleBrightness, true }));
    EXPECT_EQ(paletted.format(), PixelFormat::Bit24);
}

// Compared with the formula evaluated per pixel, without the value table.
TEST(Autocontrast, RandomPicturesMatchFormula)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 100; ++trial) {
        const int lo = std::uniform_int_distribution<int>(0, 200)(rng);
        // hi > lo does not guarantee varying brightness, so a flat picture can still occur and
        // must be refused.
        const int hi = std::uniform_int_distribution<int>(lo + 1, 255)(rng);
        Picture p = randomColour(rng, 7, 5, lo, hi);
        const Picture before = p;
        int bmin = 255, bmax = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const int b = (channel(p, x, y, 0) + channel(p, x, y, 1) + channel(p, x, y, 2)) / 3;
                bmin = std::min(bmin, b);
                bmax = std::max(bmax, b);
            }
        const AdjustResult r = autocontrast(p);
        if (bmin == bmax) {
            ASSERT_EQ(r.outcome, AdjustOutcome::SingleBrightness);
            continue;
        }
        for (int y = 0; y < 5; ++y)
            for (int i = 0; i < 21; ++i) {
                const int c = before.row(y)[i];
                const int expected
                    = (bmin == 0 && bmax == 255) ? c : clampToByte(double(c - bmin) / double(bmax - bmin) * 255.0);
                ASSERT_EQ(p.row(y)[i], expected);
            }
    }
}

// By default each channel is stretched over its own min and max: blue 10..60, green 100..200 and
// red 0..255 all end at 0 and 255. With the Sum divisor a channel becomes (c - min) / (sum of that
// channel) × 255, so blue gives 50 / 70 × 255 = 182.1, rounded to 182.
TEST(Equalize, EachChannelByItsOwnRangeOrSum)
{
    Picture p(2, 1, PixelFormat::Bit24);
    setPixel(p, 0, 0, 10, 100, 0);
    setPixel(p, 1, 0, 60, 200, 255);
    Picture sum = p;
    EXPECT_EQ(equalize(p).outcome, AdjustOutcome::Done);
    EXPECT_EQ(channel(p, 0, 0, 0), 0);
    EXPECT_EQ(channel(p, 1, 0, 0), 255);
    EXPECT_EQ(channel(p, 0, 0, 1), 0);
    EXPECT_EQ(channel(p, 1, 0, 1), 255);
    EXPECT_EQ(channel(p, 1, 0, 2), 255);

    EXPECT_EQ(equalize(sum, EqualizationDivisor::Sum).outcome, AdjustOutcome::Done);
    EXPECT_EQ(channel(sum, 1, 0, 0), clampToByte(50.0 / 70.0 * 255.0)); // 182
    EXPECT_EQ(channel(sum, 1, 0, 1), clampToByte(100.0 / 300.0 * 255.0)); // 85
    EXPECT_EQ(channel(sum, 1, 0, 2), 255);
}

// One channel with a zero divisor refuses the whole picture, so blue and green are not stretched
// either.
TEST(Equalize, ZeroDivisorLeavesPictureAlone)
{
    Picture p(2, 1, PixelFormat::Bit24);
    setPixel(p, 0, 0, 10, 100, 7);
    setPixel(p, 1, 0, 60, 200, 7); // red constant: range 0
    const Picture before = p;
    EXPECT_EQ(equalize(p).outcome, AdjustOutcome::ZeroDivisor);
    EXPECT_EQ(p, before);

    Picture black(3, 3, PixelFormat::Bit24); // sum 0 in every channel
    EXPECT_EQ(equalize(black, EqualizationDivisor::Sum).outcome, AdjustOutcome::ZeroDivisor);
    setPixel(p, 1, 0, 60, 200, 8);
    // Red now sums to 7 + 8 = 15, so every channel has a nonzero sum.
    EXPECT_EQ(equalize(p, EqualizationDivisor::Sum).outcome, AdjustOutcome::Done);
}

// Pixels whose brightness is below the median are raised to it, so pixel 0 becomes 30 in the
// channels tested. Pixels at or above 30 keep their values.
TEST(LevelBackground, RaisesPixelsBelowTheMedianToIt)
{
    Picture p(5, 1, PixelFormat::Bit24);
    setPixel(p, 0, 0, 10, 10, 10);
    setPixel(p, 1, 0, 0, 30, 60); // brightness 30
    setPixel(p, 2, 0, 40, 40, 40);
    setPixel(p, 3, 0, 90, 0, 0); // brightness 30
    setPixel(p, 4, 0, 200, 100, 0); // brightness 100
    // brightness 10, 30, 40, 30, 100: median is the value reaching 5 div 2 + 1 = 3, that is 30
    EXPECT_EQ(levelBackground(p).outcome, AdjustOutcome::Done);
    EXPECT_EQ(channel(p, 0, 0, 0), 30);
    EXPECT_EQ(channel(p, 0, 0, 2), 30);
    EXPECT_EQ(channel(p, 1, 0, 2), 60); // brightness 30 is not below 30
    EXPECT_EQ(channel(p, 3, 0, 0), 90);
    EXPECT_EQ(channel(p, 2, 0, 0), 40);

    Picture grey(3, 3, PixelFormat::Bit8);
    // Unlike invert, levelBackground refuses an 8-bit picture instead of converting it.
    EXPECT_EQ(levelBackground(grey).outcome, AdjustOutcome::NotColour);
    Picture none;
    EXPECT_EQ(levelBackground(none).outcome, AdjustOutcome::EmptyPicture);
}
