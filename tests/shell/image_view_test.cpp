/*
 * Checks the pure helpers behind the image view: rounded integer scaling with mulDiv, zoom
 * stepping, the mapping between zoom or dpi values and box indices, hint strings for source and
 * drawing images, and the scroll target for a particle. Each test compares exact outputs, so the
 * expected values pin down the rounding and truncation rules.
 */
#include "shell/image_view.h"

#include <gtest/gtest.h>

using namespace sift;

TEST(ImageView, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    // Rounding is shown by 1002 * 25 / 100 = 250.5 giving 251 and -1002 giving -251.
    const Case cases[] = {
        { 1001, 25, 100, 250 }, // 250.25
        { 701, 25, 100, 175 }, // 175.25
        { 1002, 25, 100, 251 }, // 250.5 rounds up
        { 999, 175, 100, 1748 }, // 1748.25
        { -1002, 25, 100, -251 }, { 7, 1, 0, -1 }, { 2000000000, 4, 1, -1 }, // overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ImageView, ZoomStepsAndBoxEntries)
{
    // Steps move to the next listed zoom and stop at the ends, 200 and 25.
    EXPECT_EQ(zoomStepUp(175), 200);
    EXPECT_EQ(zoomStepUp(200), 200);
    EXPECT_EQ(zoomStepDown(50), 25);
    EXPECT_EQ(zoomStepDown(25), 25);
    // Round trip over eight entries; entry 0 is 200 and entry 7 is 25, so entries run from the
    // largest zoom down.
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(zoomBoxIndex(zoomFromBoxIndex(index)), index);
    EXPECT_EQ(zoomBoxIndex(200), 0);
    EXPECT_EQ(zoomBoxIndex(100), 4);
    EXPECT_EQ(zoomBoxIndex(25), 7);
    EXPECT_EQ(dpiBoxIndex(2400), 0);
    EXPECT_EQ(dpiBoxIndex(300), 3);
    // 601 is not a listed dpi, so it gets -1; index 4 maps back to dpi 0.
    EXPECT_EQ(dpiBoxIndex(601), -1);
    EXPECT_EQ(dpiFromBoxIndex(2), 600);
    EXPECT_EQ(dpiFromBoxIndex(4), 0);
}

TEST(ImageView, HintTexts)
{
    EXPECT_EQ(sourceImageHint(1200, 900, PixelFormat::Bit24, false, "/home/u/scan.bmp"),
        "1200x900  Цветное (24 бита, фон 255) - /home/u/scan.bmp");
    EXPECT_EQ(
        sourceImageHint(640, 480, PixelFormat::Bit1, true, "a.bmp"), "640x480  Чёрно-белое (1 бит, фон 0) - a.bmp");
    // Custom format adds no description, leaving only the size and the tail text.
    EXPECT_EQ(sourceImageHint(0, 0, PixelFormat::Custom, true, ""), "0x0 , фон 0) - ");
    EXPECT_EQ(drawingImageHint(10, 20, PixelFormat::Bit8, false), "10x20  Цветное (палитра 256 цветов)");
    EXPECT_EQ(drawingImageHint(10, 20, PixelFormat::Bit4, false), "10x20  Цветное (палитра 16 цветов)");
    // Bit32 gets no description, and a zero-size Custom drawing gives an empty hint.
    EXPECT_EQ(drawingImageHint(10, 20, PixelFormat::Bit32, false), "10x20 )");
    EXPECT_EQ(drawingImageHint(0, 0, PixelFormat::Custom, true), "");
}

TEST(ImageView, ParticleScrollTargetTruncates)
{
    // 50 % zoom: scale 0.5; 0.5 * 301 = 150.5 -> 150; client 401 x 303 -> 200 and 75.
    EXPECT_EQ(particleScrollTarget(500, 1000, 301, 603, 401, 303), (ScrollTarget { -50, 226 }));
    // 175 %: 1.75 * 99 = 173.25 -> 173.
    EXPECT_EQ(particleScrollTarget(1750, 1000, 99, 99, 100, 100), (ScrollTarget { 123, 148 }));
}
