/*
 * Exercises the BMP codec in both directions. encodeBmp output is checked field by field at fixed
 * byte offsets and decoded back with decodeBmp. Files assembled from a BmpLayout by buildBmp feed
 * the decoder things it would not write itself: RLE streams, both row orders, other header sizes
 * and palette counts. Expected pixels are read through the Picture accessors, so each test ties a
 * stored byte layout to the top-down picture the decoder returns. The resolution helpers are
 * tested alone and also through a header's pixels-per-metre fields.
 */
#include "bmp_codec_fixtures.h"

#include "base/image_error.h"
#include "imaging/bmp_header.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <random>

using namespace sift;
using namespace sift::testing;

namespace {

// Reads four bytes at `at` as a little-endian unsigned value, the byte order of every BMP header
// field; bytes 36 00 00 00 give 54. The caller must keep at + 3 inside the vector.
uint32_t u32At(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// A picture of pseudo-random pixels; paletted pictures get `paletteSize` random entries and
// indices below it. Padding and the bits past the width stay 0, as a decoder leaves them.
Picture randomPicture(PixelFormat format, int width, int height, int paletteSize, unsigned seed)
{
    // A fixed seed makes each picture repeatable, so a failing case reproduces exactly on every
    // run.
    std::mt19937 random(seed);
    Picture p(width, height, format);
    const int bits = p.bitsPerPixel();
    // Paletted depths pack indices into the row bytes; paletteSize must be at least 1 here, since
    // it is the divisor of the modulo below.
    if (bits <= 8) {
        std::vector<Colour> palette;
        for (int i = 0; i < paletteSize; ++i)
            palette.push_back(random() & 0xFFFFFF);
        p.setPalette(palette);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned index = random() % unsigned(paletteSize);
                uint8_t* r = p.row(y);
                // Indices are ORed into a zeroed row. At 4 bits an even x takes the high nibble,
                // so x = 3 lands in the low nibble of byte 1. At 1 bit, pixel x sets bit 7 - x mod
                // 8 of byte x / 8, so x = 10 sets mask 0x20 in byte 1.
                if (bits == 8)
                    r[x] = uint8_t(index);
                else if (bits == 4)
                    r[x / 2] |= uint8_t(index << ((x & 1) ? 0 : 4));
                else
                    r[x / 8] |= uint8_t(index << (7 - x % 8));
            }
    } else {
        // Only width times the whole bytes per pixel are randomised; the row's padding up to its
        // stride is left as constructed.
        const std::size_t rowBytes = std::size_t(width) * std::size_t(bits / 8);
        for (int y = 0; y < height; ++y)
            for (std::size_t i = 0; i < rowBytes; ++i)
                p.row(y)[i] = uint8_t(random());
    }
    // Different X and Y values make a swap of the two resolution fields visible after the round
    // trip.
    p.setDpi(300, 150);
    return p;
}

} // namespace

// Covers every depth at widths 1, 13 and 64 with height 7. Width 13 leaves partial bytes at 1 and
// 4 bits and row padding at most other depths, while 64 pixels fill whole 4-byte rows at every
// depth.
TEST(BmpCodec, EveryDepthSurvivesARoundTrip)
{
    struct Case {
        PixelFormat format;
        int paletteSize;
        int fileBits;
    };
    // Bit15 and Bit16 both store 16 bits per pixel, so only the decoded format tells them apart.
    // The 5- and 7-entry palettes check that a short palette comes back neither padded nor
    // trimmed.
    const Case cases[] = {
        { PixelFormat::Bit1, 2, 1 },
        { PixelFormat::Bit4, 16, 4 },
        { PixelFormat::Bit4, 5, 4 },
        { PixelFormat::Bit8, 256, 8 },
        { PixelFormat::Bit8, 7, 8 },
        { PixelFormat::Bit15, 0, 16 },
        { PixelFormat::Bit16, 0, 16 },
        { PixelFormat::Bit24, 0, 24 },
        { PixelFormat::Bit32, 0, 32 },
    };
    for (const Case& c : cases) {
        for (int width : { 1, 13, 64 }) {
            // The width doubles as the seed, so every format at a given width starts from the same
            // random sequence.
            const Picture original = randomPicture(c.format, width, 7, c.paletteSize, unsigned(width));
            const std::vector<uint8_t> file = encodeBmp(original);
            // Byte 28 is the low byte of the bit-count field, which follows the 14-byte file
            // header and the size, width, height and planes fields of the info header.
            EXPECT_EQ(file[28], c.fileBits);
            const Picture decoded = decodeBmp(file.data(), file.size());
            EXPECT_EQ(decoded.format(), c.format) << int(c.format) << " width " << width;
            EXPECT_EQ(decoded.palette(), original.palette());
            EXPECT_EQ(decoded.dpiX(), 300);
            EXPECT_EQ(decoded.dpiY(), 150);
            EXPECT_TRUE(decoded == original) << int(c.format) << " width " << width;
        }
    }
}

// Checks the exact file for a 2 x 2 565 picture. Pixel data starts 66 bytes in, after the 14-byte
// file header, the 40-byte info header and three 4-byte masks. Each 2-pixel row takes 4 bytes, so
// the two stored rows begin at 66 and 70.
TEST(BmpCodec, WritesAFortyByteHeaderBottomUpWithMasksFor565)
{
    Picture p(2, 2, PixelFormat::Bit16);
    p.row(0)[0] = 0x11; // top-left pixel
    p.row(1)[0] = 0x22; // bottom-left pixel
    p.setDpi(600, 600);
    const std::vector<uint8_t> f = encodeBmp(p);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(u32At(f, 2), f.size());
    EXPECT_EQ(u32At(f, 10), 14u + 40 + 12);
    EXPECT_EQ(u32At(f, 14), 40u);
    EXPECT_EQ(u32At(f, 22), 2u); // positive height: bottom-up rows
    EXPECT_EQ(u32At(f, 30), 3u); // BI_BITFIELDS
    EXPECT_EQ(u32At(f, 38), 23622u); // 600 dpi in pixels per metre
    // The red, green and blue masks follow the info header at 54, 58 and 62, in that order.
    EXPECT_EQ(u32At(f, 54), 0xF800u);
    EXPECT_EQ(u32At(f, 58), 0x07E0u);
    EXPECT_EQ(u32At(f, 62), 0x001Fu);
    EXPECT_EQ(f[66], 0x22); // the bottom row is stored first
    EXPECT_EQ(f[70], 0x11);

    // A 5-5-5 picture is written as plain 16-bit BI_RGB with no masks, so its pixels start right
    // at 54.
    const std::vector<uint8_t> f15 = encodeBmp(Picture(2, 2, PixelFormat::Bit15));
    EXPECT_EQ(u32At(f15, 30), 0u); // plain BI_RGB, 5-5-5
    EXPECT_EQ(f15[28], 16);
    EXPECT_EQ(u32At(f15, 10), 54u);

    // A 1-bit picture records 2 colours used and two 4-byte palette entries between the headers
    // and the pixels, hence 54 + 8.
    const std::vector<uint8_t> f1 = encodeBmp(Picture(3, 1, PixelFormat::Bit1));
    EXPECT_EQ(u32At(f1, 46), 2u); // colours used
    EXPECT_EQ(u32At(f1, 10), 54u + 8);
    // A default-constructed Picture has no pixels to write and must be refused with ImageError.
    EXPECT_THROW(encodeBmp(Picture()), ImageError);
}

// Compression 1 is RLE8. Stored row 0 is the bottom row, so the expected array, listed top-down,
// reads the stream backwards. The first run fills the bottom row, the delta taken from x 2 lands
// at x 3 of the middle row, and after end-of-line the absolute run fills the top row. Pixels the
// stream never touches stay index 0.
TEST(BmpCodec, Rle8DecodesRunsAbsoluteRunsDeltaAndEscapes)
{
    BmpLayout s;
    s.width = 4;
    s.height = 3;
    s.bits = 8;
    s.compression = 1;
    s.palette = greyPalette(16);
    s.pixels = {
        0x02, 0x07, // stored row 0: two pixels of 7
        0x00, 0x02, 0x01, 0x01, // delta: right 1, up 1 -> x 3 of stored row 1
        0x01, 0x09, // one pixel of 9
        0x00, 0x00, // end of line
        0x00, 0x03, 0x0A, 0x0B, 0x0C, 0x00, // absolute run 10 11 12 and its pad byte
        0x00, 0x01, // end of bitmap
    };
    const std::vector<uint8_t> file = buildBmp(s);
    const Picture p = decodeBmp(file.data(), file.size());
    ASSERT_EQ(p.format(), PixelFormat::Bit8);
    const int expected[3][4] = { { 10, 11, 12, 0 }, { 0, 0, 0, 9 }, { 7, 7, 0, 0 } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.indexAt(x, y), expected[y][x]) << x << "," << y;
}

// Compression 2 is RLE4. The two nibbles of a run byte alternate, so a run of 5 with 0x12 gives 1
// 2 1 2 1. An absolute run of 3 nibbles fills two bytes, an even count that needs no pad. The
// end-of-bitmap escape leaves the top row at index 0.
TEST(BmpCodec, Rle4DecodesAlternatingRunsAndOddAbsoluteRuns)
{
    BmpLayout s;
    s.width = 5;
    s.height = 3;
    s.bits = 4;
    s.compression = 2;
    s.palette = greyPalette(16);
    s.pixels = {
        0x05, 0x12, // stored row 0: 1 2 1 2 1
        0x00, 0x00, // end of line
        0x00, 0x03, 0x34, 0x50, // absolute run of 3: 3 4 5 (two bytes, no pad)
        0x02, 0x67, // 6 7
        0x00, 0x00, // end of line
        0x00, 0x01, // end of bitmap: stored row 2 stays index 0
    };
    const std::vector<uint8_t> file = buildBmp(s);
    const Picture p = decodeBmp(file.data(), file.size());
    ASSERT_EQ(p.format(), PixelFormat::Bit4);
    const int expected[3][5] = { { 0, 0, 0, 0, 0 }, { 3, 4, 5, 6, 7 }, { 1, 2, 1, 2, 1 } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p.indexAt(x, y), expected[y][x]) << x << "," << y;
}

// Each 2-pixel 24-bit row holds 6 bytes in B, G, R order plus 2 pad bytes. makeColour takes red,
// green and blue, so the bytes 1 2 3 read as makeColour(3, 2, 1).
TEST(BmpCodec, NegativeHeightMeansTopDownRows)
{
    BmpLayout s;
    s.width = 2;
    s.height = -2;
    s.pixels = { 1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0 };
    const std::vector<uint8_t> file = buildBmp(s);
    const Picture p = decodeBmp(file.data(), file.size());
    ASSERT_EQ(p.height(), 2);
    EXPECT_EQ(p.colourAt(0, 0), makeColour(3, 2, 1)); // the first stored row is the top one
    EXPECT_EQ(p.colourAt(1, 1), makeColour(12, 11, 10));

    // The same bytes with a positive height are read bottom-up, so the first stored row becomes y
    // = 1.
    s.height = 2;
    const std::vector<uint8_t> bottomUp = buildBmp(s);
    EXPECT_EQ(decodeBmp(bottomUp.data(), bottomUp.size()).colourAt(0, 1), makeColour(3, 2, 1));
}

// Each case gives a header size, depth and masks, and the two pixels of its single row give the
// expected left and right colours.
TEST(BmpCodec, ReadsEveryHeaderVariant)
{
    const Colour red = makeColour(255, 0, 0);
    const Colour blue = makeColour(0, 0, 255);
    struct Case {
        const char* name;
        BmpLayout layout;
        PixelFormat format;
        Colour left;
        Colour right;
    };
    std::vector<Case> cases;
    {
        BmpLayout s; // OS/2 1.x: 16-bit sizes, 3-byte palette entries, always 2^bits of them
        s.infoSize = 12;
        s.width = 2;
        s.bits = 1;
        s.palette = { red, blue };
        // 0x40 sets bit 6 only, so pixel 0 takes index 0 (red) and pixel 1 takes index 1 (blue);
        // the row is padded to 4 bytes.
        s.pixels = { 0x40, 0, 0, 0 };
        cases.push_back({ "core 1-bit", s, PixelFormat::Bit1, red, blue });
    }
    {
        BmpLayout s;
        s.infoSize = 12;
        s.width = 2;
        s.pixels = { 0, 0, 255, 255, 0, 0, 0, 0 };
        cases.push_back({ "core 24-bit", s, PixelFormat::Bit24, red, blue });
    }
    {
        BmpLayout s; // OS/2 2.x, full 64 bytes
        s.infoSize = 64;
        s.width = 2;
        s.bits = 4;
        s.palette = { red, blue, 0 };
        // The high nibble is pixel 0, so 0x10 gives index 1 (blue) and then index 0 (red).
        s.pixels = { 0x10, 0, 0, 0 };
        cases.push_back({ "OS/2 2.x 4-bit", s, PixelFormat::Bit4, blue, red });
    }
    {
        BmpLayout s; // OS/2 2.x cut to 16 bytes: no compression or colour count fields
        s.infoSize = 16;
        s.width = 2;
        s.bits = 8;
        s.palette = greyPalette(256);
        s.palette[3] = red;
        s.pixels = { 3, 0, 0, 0 };
        // Index 3 was set to red; pixel 1 reads index 0 of the grey palette, expected as colour 0.
        cases.push_back({ "OS/2 2.x short 8-bit", s, PixelFormat::Bit8, red, 0 });
    }
    {
        BmpLayout s; // V2 (52 bytes) holds the masks itself
        s.infoSize = 52;
        s.width = 2;
        s.bits = 16;
        s.compression = 3;
        s.masks = { 0x7C00, 0x03E0, 0x001F };
        // Read as little-endian words, the pixels are 0x7C00 and 0x001F, filling the red mask and
        // the blue mask.
        s.pixels = { 0x00, 0x7C, 0x1F, 0x00 };
        cases.push_back({ "V2 555", s, PixelFormat::Bit15, red, blue });
    }
    {
        BmpLayout s;
        s.infoSize = 108;
        s.width = 2;
        s.bits = 16;
        s.compression = 3;
        s.masks = { 0xF800, 0x07E0, 0x001F };
        s.pixels = { 0x00, 0xF8, 0x1F, 0x00 };
        cases.push_back({ "V4 565", s, PixelFormat::Bit16, red, blue });
    }
    {
        BmpLayout s;
        s.infoSize = 124;
        s.width = 2;
        s.bits = 32;
        s.pixels = { 0, 0, 255, 0, 255, 0, 0, 0 };
        cases.push_back({ "V5 32-bit", s, PixelFormat::Bit32, red, blue });
    }
    {
        BmpLayout s; // BI_BITFIELDS after a 40-byte header, 4-4-4 masks: converted to 24 bits
        s.width = 2;
        s.bits = 16;
        s.compression = 3;
        s.masks = { 0x0F00, 0x00F0, 0x000F };
        // Pixel 0 is 0x0F00, full red. Pixel 1 is 0x0008, a 4-bit blue of 8 that comes out as 136,
        // which is 8 × 17, since 255 / 15 = 17.
        s.pixels = { 0x00, 0x0F, 0x08, 0x00 };
        cases.push_back({ "444 masks", s, PixelFormat::Bit24, red, makeColour(0, 0, 136) });
    }
    {
        BmpLayout s; // 32-bit R,G,B,A order masks: converted into the B,G,R,X layout
        s.infoSize = 56;
        s.width = 2;
        s.bits = 32;
        s.compression = 3;
        s.masks = { 0xFF000000, 0x00FF0000, 0x0000FF00 };
        // As little-endian words the pixels are 0xFF000077 and 0x0000FF77. The top byte is red and
        // the second byte from the bottom is blue, while the 0x77 in the unmasked low byte does
        // not reach the colour.
        s.pixels = { 0x77, 0, 0, 0xFF, 0x77, 0xFF, 0, 0 };
        cases.push_back({ "RGBA masks", s, PixelFormat::Bit32, red, blue });
    }
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = buildBmp(c.layout);
        Picture p;
        // ASSERT_NO_THROW ends the test at the first case that throws, naming that case.
        ASSERT_NO_THROW(p = decodeBmp(file.data(), file.size())) << c.name;
        EXPECT_EQ(p.format(), c.format) << c.name;
        EXPECT_EQ(p.colourAt(0, 0), c.left) << c.name;
        EXPECT_EQ(p.colourAt(1, 0), c.right) << c.name;
    }
}

// A palette of 3 entries decodes to 3 entries. After that, a zero colours-used count means all 2^8
// = 256 entries.
TEST(BmpCodec, PaletteSizeComesFromColoursUsedOrTheDepth)
{
    BmpLayout s;
    s.bits = 8;
    s.pixels = { 2, 0, 0, 0 };
    s.palette = greyPalette(3);
    std::vector<uint8_t> file = buildBmp(s);
    EXPECT_EQ(decodeBmp(file.data(), file.size()).palette().size(), 3u);

    s.palette = greyPalette(256);
    s.coloursUsed = 0; // 0 means 2^bits
    file = buildBmp(s);
    EXPECT_EQ(decodeBmp(file.data(), file.size()).palette().size(), 256u);

    // More announced than the depth allows: only 2^bits are read.
    s.bits = 4;
    s.palette = greyPalette(16);
    s.coloursUsed = 300;
    // offBits = 14 + 40 + 64 = 118 places the pixels right after 16 four-byte entries, which
    // matches reading 16 entries despite the announced 300.
    s.offBits = 14 + 40 + 16 * 4;
    file = buildBmp(s);
    EXPECT_EQ(decodeBmp(file.data(), file.size()).palette().size(), 16u);
}

// The conversions use 0.0254 metres per inch and round to the nearest whole value. 3780 × 0.0254 =
// 96.01 gives 96, 11811 gives 299.99 and so 300, and 300 / 0.0254 = 11811.02 gives 11811. Zero and
// negative densities give 0.
TEST(BmpCodec, ResolutionRoundsToWholeDotsPerInch)
{
    EXPECT_EQ(dpiFromPelsPerMetre(3780), 96);
    EXPECT_EQ(dpiFromPelsPerMetre(11811), 300);
    EXPECT_EQ(dpiFromPelsPerMetre(23622), 600);
    EXPECT_EQ(dpiFromPelsPerMetre(0), 0);
    EXPECT_EQ(dpiFromPelsPerMetre(-100), 0);
    EXPECT_EQ(pelsPerMetreFromDpi(300), 11811);
    EXPECT_EQ(pelsPerMetreFromDpi(0), 0);

    // Each axis converts separately, so a zero Y density stays 0 while X becomes 96.
    BmpLayout s;
    s.pelsPerMetreX = 3780;
    s.pelsPerMetreY = 0;
    s.pixels = { 0, 0, 0, 0 };
    const std::vector<uint8_t> file = buildBmp(s);
    const Picture p = decodeBmp(file.data(), file.size());
    EXPECT_EQ(p.dpiX(), 96);
    EXPECT_EQ(p.dpiY(), 0);
}
