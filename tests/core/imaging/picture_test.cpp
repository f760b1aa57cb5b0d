/*
 * Checks Picture's memory layout and its conversions. Covered are the row stride padded to four
 * bytes, refusal of bad sizes and formats at construction, the bit order of 1-bit rows, and
 * palette-based conversion. Also covered are the brightness threshold for 1 bit, exact and
 * approximate 8-bit palettes, the decoding of 15, 16 and 32-bit pixels, and the B,G,R byte order
 * of 24-bit rows.
 */
#include "base/image_error.h"
#include "imaging/picture.h"

#include <gtest/gtest.h>

using namespace sift;

TEST(Picture, StrideIsPaddedToFourBytes)
{
    struct Case {
        int width;
        PixelFormat format;
        std::size_t stride;
    };
    // Worked strides: 33 one-bit pixels need 5 bytes, rounded up to 8. Nine 4-bit pixels need 4.5
    // bytes, so 5, rounded to 8. Five 24-bit pixels need 15 bytes, rounded to 16.
    const Case cases[] = {
        { 1, PixelFormat::Bit1, 4 },
        { 32, PixelFormat::Bit1, 4 },
        { 33, PixelFormat::Bit1, 8 },
        { 9, PixelFormat::Bit4, 8 },
        { 5, PixelFormat::Bit8, 8 },
        { 3, PixelFormat::Bit15, 8 },
        { 1, PixelFormat::Bit24, 4 },
        { 5, PixelFormat::Bit24, 16 },
        { 3, PixelFormat::Bit32, 12 },
    };
    for (const Case& c : cases) {
        Picture p(c.width, 2, c.format);
        EXPECT_EQ(p.stride(), c.stride) << c.width << " " << int(c.format);
        // byteSize counts whole padded rows: height times stride.
        EXPECT_EQ(p.byteSize(), 2 * c.stride);
    }
}

TEST(Picture, AbsurdSizesAreRefusedBeforeAllocating)
{
    EXPECT_THROW(Picture(-1, 5, PixelFormat::Bit24), ImageError);
    // At 100000 by 100000 pixels and 3 bytes each, the request is refused with ImageError instead
    // of being attempted.
    EXPECT_THROW(Picture(100000, 100000, PixelFormat::Bit24), ImageError);
    EXPECT_THROW(Picture(5, 5, PixelFormat::Custom), ImageError);
    // An empty picture is valid.
    EXPECT_NO_THROW(Picture(0, 0, PixelFormat::Bit24));
}

TEST(Picture, OneBitRowsHoldTheLeftmostPixelInTheTopBit)
{
    Picture p(10, 1, PixelFormat::Bit1);
    p.row(0)[0] = 0x80; // pixel 0
    // 0x40 is the second bit from the top of byte 1, which is pixel 8 + 1 = 9.
    p.row(0)[1] = 0x40; // pixel 9
    EXPECT_EQ(p.indexAt(0, 0), 1);
    EXPECT_EQ(p.indexAt(1, 0), 0);
    EXPECT_EQ(p.indexAt(9, 0), 1);
    const Picture rgb = p.toBit24();
    // After conversion, index 1 of the 1-bit picture is white and index 0 is black.
    EXPECT_EQ(rgb.colourAt(0, 0), makeColour(255, 255, 255));
    EXPECT_EQ(rgb.colourAt(1, 0), makeColour(0, 0, 0));
    EXPECT_EQ(rgb.colourAt(9, 0), makeColour(255, 255, 255));
}

TEST(Picture, PalettedPicturesConvertThroughTheirPalette)
{
    Picture p4(3, 1, PixelFormat::Bit4);
    p4.setPalette({ makeColour(1, 2, 3), makeColour(10, 20, 30), makeColour(200, 100, 50) });
    // In 4-bit rows the high nibble is the left pixel, so 0x12 gives indices 1 and 2. Pixel 2
    // takes the high nibble of byte 1, which is index 0 and so colour (1, 2, 3).
    p4.row(0)[0] = 0x12; // pixels 0 and 1
    p4.row(0)[1] = 0x00;
    const Picture rgb = p4.toBit24();
    EXPECT_EQ(rgb.format(), PixelFormat::Bit24);
    EXPECT_EQ(rgb.colourAt(0, 0), makeColour(10, 20, 30));
    EXPECT_EQ(rgb.colourAt(1, 0), makeColour(200, 100, 50));
    EXPECT_EQ(rgb.colourAt(2, 0), makeColour(1, 2, 3));
    // B,G,R byte order in the row.
    EXPECT_EQ(rgb.row(0)[3], 50);
    EXPECT_EQ(rgb.row(0)[4], 100);
    EXPECT_EQ(rgb.row(0)[5], 200);
}

TEST(Picture, TwentyFourToOneBitMakesBrightPixelsWhite)
{
    Picture p(4, 1, PixelFormat::Bit24);
    const Colour colours[]
        = { makeColour(0, 0, 0), makeColour(127, 128, 128), makeColour(128, 128, 128), makeColour(255, 255, 255) };
    for (int x = 0; x < 4; ++x) {
        p.row(0)[3 * x] = colourBlue(colours[x]);
        p.row(0)[3 * x + 1] = colourGreen(colours[x]);
        p.row(0)[3 * x + 2] = colourRed(colours[x]);
    }
    const Picture bw = p.toBit1();
    EXPECT_EQ(bw.indexAt(0, 0), 0);
    // The threshold lies between these two pixels: brightness 127 stays black, and a grey of 128
    // turns white.
    EXPECT_EQ(bw.indexAt(1, 0), 0); // brightness 127
    EXPECT_EQ(bw.indexAt(2, 0), 1);
    EXPECT_EQ(bw.indexAt(3, 0), 1);
    EXPECT_EQ(bw.palette()[1], makeColour(255, 255, 255));
}

TEST(Picture, EightBitPaletteIsExactUpTo256Colours)
{
    // Blue is x, green is 255 - x and red is 7, which gives 256 distinct colours. Row 1 copies row
    // 0, so the count stays exactly 256.
    Picture p(256, 2, PixelFormat::Bit24);
    for (int x = 0; x < 256; ++x) {
        p.row(0)[3 * x] = uint8_t(x);
        p.row(0)[3 * x + 1] = uint8_t(255 - x);
        p.row(0)[3 * x + 2] = 7;
        std::copy(p.row(0) + 3 * x, p.row(0) + 3 * x + 3, p.row(1) + 3 * x);
    }
    const Picture eight = p.toBit8();
    EXPECT_EQ(eight.palette().size(), 256u);
    // With no more than 256 colours, each one gets its own palette entry, so converting back
    // reproduces the source exactly.
    EXPECT_EQ(eight.toBit24(), p);

    // One more colour: the fixed palette takes over and colours are approximated.
    p.row(1)[0] = 1;
    p.row(1)[1] = 1;
    p.row(1)[2] = 1;
    const Picture approx = p.toBit8();
    EXPECT_EQ(approx.palette().size(), 256u);
    const Colour c = approx.colourAt(255, 0); // source (7, 0, 255)
    // Pixel 255 has blue 255, green 0 and red 7. The approximation may be off by up to 26 in each
    // checked channel.
    EXPECT_LE(std::abs(int(colourBlue(c)) - 255), 26);
    EXPECT_LE(std::abs(int(colourGreen(c)) - 0), 26);
}

TEST(Picture, SixteenAndThirtyTwoBitPixelsDecode)
{
    Picture p15(1, 1, PixelFormat::Bit15);
    // Read little-endian, the bytes form 0x7C1F: blue 31 in the low five bits, green 0, and red 31
    // in bits 10 to 14. Each 31 scales to 255.
    p15.row(0)[0] = 0x1F; // blue 31
    p15.row(0)[1] = 0x7C; // red 31
    EXPECT_EQ(p15.colourAt(0, 0), makeColour(255, 0, 255));
    Picture p16(1, 1, PixelFormat::Bit16);
    // 0x07E0 puts 63, the full 6-bit green, in bits 5 to 10.
    p16.row(0)[0] = 0xE0; // green low bits
    p16.row(0)[1] = 0x07; // green 63
    EXPECT_EQ(p16.colourAt(0, 0), makeColour(0, 255, 0));
    Picture p32(1, 1, PixelFormat::Bit32);
    p32.row(0)[0] = 1;
    p32.row(0)[1] = 2;
    p32.row(0)[2] = 3;
    // 32-bit pixels store blue, green, red and then a fourth byte, so bytes 1, 2, 3 read as red 3,
    // green 2, blue 1.
    EXPECT_EQ(p32.toBit24().colourAt(0, 0), makeColour(3, 2, 1));
}
