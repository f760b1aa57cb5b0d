/*
 * Tests decodePng and decodeTiff on files made by the fixtures. It checks which Picture format
 * each bit depth and colour model lands in, and how pixel values, palettes and resolution carry
 * over. It also checks that cut-short or inconsistent files raise ImageError. decodePngLayout and
 * decodeTiffLayout build the bytes and decode them in one step, with the bytes living for the
 * whole decode call.
 */
#include "png_tiff_codec_fixtures.h"

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

using namespace sift;
using namespace sift::testing;

namespace {

Picture decodePngLayout(const PngLayout& s)
{
    const std::vector<uint8_t> bytes = buildPng(s);
    return decodePng(bytes.data(), bytes.size());
}

Picture decodeTiffLayout(const TiffLayout& s)
{
    const std::vector<uint8_t> bytes = buildTiff(s);
    return decodeTiff(bytes.data(), bytes.size());
}

} // namespace

TEST(PngCodec, OneBitGreyStaysOneBitWithItsBits)
{
    PngLayout s;
    s.width = 10;
    s.height = 2;
    s.bitDepth = 1;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    // 11811 pixels per metre times 0.0254 is about 300, the expected dpi.
    s.pixelsPerMetre = 11811;
    // Ten 1-bit pixels take two bytes per row. 0xA0 sets pixels 0 and 2, and 0x40 sets pixel 9.
    s.rows = { { 0xA0, 0x40 }, { 0xFF, 0xC0 } };
    const Picture p = decodePngLayout(s);
    ASSERT_EQ(p.format(), PixelFormat::Bit1);
    EXPECT_EQ(p.row(0)[0], 0xA0);
    EXPECT_EQ(p.row(0)[1], 0x40);
    EXPECT_EQ(p.colourAt(0, 0), makeColour(255, 255, 255)); // grey 1 is white
    EXPECT_EQ(p.colourAt(1, 0), makeColour(0, 0, 0));
    EXPECT_EQ(p.dpiX(), 300);
}

TEST(PngCodec, DepthsMapToTheNearestPictureFormat)
{
    struct Case {
        const char* name;
        PngLayout layout;
        PixelFormat format;
        Colour first;
        Colour second;
    };
    std::vector<Case> cases;
    {
        PngLayout s; // 4-bit palette: 8-bit picture with the PLTE entries
        s.width = 2;
        s.bitDepth = 4;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.palette = { { 10, 20, 30 }, { 200, 100, 50 } };
        // The high nibble is the first pixel: 0x10 gives index 1, then index 0, so the first
        // colour is entry 1.
        s.rows = { { 0x10 } };
        cases.push_back({ "palette 4", s, PixelFormat::Bit8, makeColour(200, 100, 50), makeColour(10, 20, 30) });
    }
    {
        PngLayout s; // 2-bit grey is scaled onto the grey ramp
        s.width = 2;
        s.bitDepth = 2;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        // 0xD0 is 11 01 00 00 in 2-bit samples. The values 3 and 1 scale by 85 to 255 and 85.
        s.rows = { { 0xD0 } }; // 3, 1
        cases.push_back({ "grey 2", s, PixelFormat::Bit8, makeColour(255, 255, 255), makeColour(85, 85, 85) });
    }
    {
        PngLayout s; // 16-bit grey keeps its high byte
        s.width = 2;
        s.bitDepth = 16;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        // 16-bit samples are stored high byte first: 0x1234 keeps 0x12, and 0xFFFF gives 255.
        s.rows = { { 0x12, 0x34, 0xFF, 0xFF } };
        cases.push_back({ "grey 16", s, PixelFormat::Bit8, makeColour(0x12, 0x12, 0x12), makeColour(255, 255, 255) });
    }
    {
        PngLayout s; // alpha is dropped, not blended
        s.width = 2;
        s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        // The first pixel has alpha 0 yet keeps its full colour, which shows the alpha is ignored.
        s.rows = { { 1, 2, 3, 0, 250, 251, 252, 128 } };
        cases.push_back({ "rgba 8", s, PixelFormat::Bit24, makeColour(1, 2, 3), makeColour(250, 251, 252) });
    }
    {
        PngLayout s;
        s.width = 2;
        s.bitDepth = 16;
        s.colourType = PNG_COLOR_TYPE_RGB;
        s.interlaced = true;
        // Two 16-bit RGB pixels take six bytes each, high byte first. The interlaced file still
        // decodes to the same single row.
        s.rows = { { 0x10, 0, 0x20, 0, 0x30, 0, 0xA0, 0, 0xB0, 0, 0xC0, 0 } };
        cases.push_back(
            { "rgb 16 interlaced", s, PixelFormat::Bit24, makeColour(0x10, 0x20, 0x30), makeColour(0xA0, 0xB0, 0xC0) });
    }
    for (const Case& c : cases) {
        Picture p;
        // The assignment inside ASSERT_NO_THROW keeps the decoded picture for the checks below.
        ASSERT_NO_THROW(p = decodePngLayout(c.layout)) << c.name;
        EXPECT_EQ(p.format(), c.format) << c.name;
        EXPECT_EQ(p.colourAt(0, 0), c.first) << c.name;
        EXPECT_EQ(p.colourAt(1, 0), c.second) << c.name;
    }
}

TEST(PngCodec, DamagedFilesGiveErrors)
{
    PngLayout s;
    s.width = 64;
    s.height = 64;
    // A 64 by 64 RGB picture, with one byte changed per row so the rows are not all alike.
    s.rows.assign(64, std::vector<uint8_t>(64 * 3, 0x5A));
    for (int y = 0; y < 64; ++y)
        s.rows[std::size_t(y)][std::size_t(y)] = uint8_t(y * 3);
    const std::vector<uint8_t> good = buildPng(s);
    ASSERT_NO_THROW(decodePng(good.data(), good.size()));
    // The cuts fall inside the signature, inside the header, in the middle of the data and just
    // before the end. Each must throw ImageError.
    for (std::size_t cut : { std::size_t(4), std::size_t(20), good.size() / 2, good.size() - 20 })
        EXPECT_THROW(decodePng(good.data(), cut), ImageError) << cut;

    PngLayout p; // index 2 with two palette entries
    p.width = 2;
    p.colourType = PNG_COLOR_TYPE_PALETTE;
    p.palette = { { 0, 0, 0 }, { 255, 255, 255 } };
    // At 8 bits each byte is an index, and 2 is past the two entries. The thrown text must be
    // exactly codec::kPaletteIndex.
    p.rows = { { 1, 2 } };
    const std::vector<uint8_t> bad = buildPng(p);
    try {
        decodePng(bad.data(), bad.size());
        ADD_FAILURE() << "an index past the palette was accepted";
    } catch (const ImageError& e) {
        EXPECT_STREQ(e.what(), codec::kPaletteIndex);
    }
}

TEST(TiffCodec, DepthsMapToTheNearestPictureFormat)
{
    TiffLayout bilevel; // min-is-white: file bit 0 is white, the picture's bit 1 is white
    bilevel.width = 3;
    bilevel.bitsPerSample = 1;
    bilevel.photometric = PHOTOMETRIC_MINISWHITE;
    // 0x40 sets only the file bit of pixel 1, which is black under min-is-white. Pixels 0 and 2
    // become index 1, which is white.
    bilevel.rows = { { 0x40 } };
    bilevel.resolution = 300;
    Picture p = decodeTiffLayout(bilevel);
    ASSERT_EQ(p.format(), PixelFormat::Bit1);
    EXPECT_EQ(p.indexAt(0, 0), 1);
    EXPECT_EQ(p.indexAt(1, 0), 0);
    EXPECT_EQ(p.colourAt(1, 0), makeColour(0, 0, 0));
    EXPECT_EQ(p.dpiX(), 300);

    TiffLayout grey;
    grey.width = 2;
    grey.rows = { { 7, 200 } };
    // 118.11 pixels per centimetre times 2.54 is about 300 dpi.
    grey.resolution = 118.11f;
    grey.resolutionUnit = RESUNIT_CENTIMETER;
    p = decodeTiffLayout(grey);
    ASSERT_EQ(p.format(), PixelFormat::Bit8);
    EXPECT_EQ(p.indexAt(0, 0), 7);
    EXPECT_EQ(p.colourAt(1, 0), makeColour(200, 200, 200));
    EXPECT_EQ(p.dpiY(), 300);

    TiffLayout rgb;
    rgb.width = 2;
    rgb.samplesPerPixel = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    rgb.rows = { { 1, 2, 3, 4, 5, 6 } };
    p = decodeTiffLayout(rgb);
    ASSERT_EQ(p.format(), PixelFormat::Bit24);
    EXPECT_EQ(p.colourAt(1, 0), makeColour(4, 5, 6));
    // With no resolution tags, the dpi is 0.
    EXPECT_EQ(p.dpiX(), 0);

    TiffLayout palette;
    palette.width = 2;
    palette.photometric = PHOTOMETRIC_PALETTE;
    // 16-bit entries, 256 per table for 8-bit indices. 0xFFFF scales to 255, and offset 256 + 9
    // falls in the green table.
    palette.colourMap.assign(3 * 256, 0);
    palette.colourMap[5] = 0xFFFF; // entry 5 is red
    palette.colourMap[256 + 9] = 0xFFFF; // entry 9 is green
    palette.rows = { { 5, 9 } };
    p = decodeTiffLayout(palette);
    ASSERT_EQ(p.format(), PixelFormat::Bit8);
    EXPECT_EQ(p.colourAt(0, 0), makeColour(255, 0, 0));
    EXPECT_EQ(p.colourAt(1, 0), makeColour(0, 255, 0));
}

TEST(TiffCodec, DamagedFilesGiveErrors)
{
    TiffLayout s;
    s.width = 40;
    s.height = 40;
    s.rows.assign(40, std::vector<uint8_t>(40, 0x33));
    const std::vector<uint8_t> good = buildTiff(s);
    ASSERT_NO_THROW(decodeTiff(good.data(), good.size()));
    // The cuts fall inside the 8-byte header, right after it, in the middle of the file and just
    // before its end.
    for (std::size_t cut : { std::size_t(3), std::size_t(8), std::size_t(100), good.size() / 2, good.size() - 8 })
        EXPECT_THROW(decodeTiff(good.data(), cut), ImageError) << cut;
    // A well-formed little-endian header whose first-directory offset is zero, so there is no
    // image directory to read.
    const uint8_t notTiff[] = { 'I', 'I', 0, 42, 0, 0, 0, 0 };
    EXPECT_THROW(decodeTiff(notTiff, sizeof notTiff), ImageError);
}
