/*
 * Checks the JPEG codec: a round trip of a photo-like picture within error limits, file size
 * following the quality setting with out-of-range values clamped, paletted pictures encoded
 * through their colours, grey and CMYK files decoded to 24 bits, and JFIF density units turned
 * into dots per inch. rawJpeg writes files with libjpeg directly for inputs encodeJpeg does not
 * produce, while photoLike gives a picture whose detail is in brightness, which JPEG keeps well.
 */
#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

using namespace sift;

namespace {

// A smooth background with lighter grains: edges in brightness, little in hue, as in a scan of
// flour (JPEG keeps brightness edges and blurs colour ones).
Picture photoLike(int width, int height)
{
    Picture p(width, height, PixelFormat::Bit24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.row(y) + 3 * x;
            // Cells of 8 x 8 where (x / 8 + y / 8) % 3 is 0 get 70 added to every channel, a
            // brightness edge with no change of hue; the largest value, 80 + 70 + 39 = 189, fits
            // in a byte.
            const int light = (x / 8 + y / 8) % 3 == 0 ? 70 : 0;
            px[0] = uint8_t(40 + light + x * 60 / width);
            px[1] = uint8_t(60 + light + y * 60 / height);
            px[2] = uint8_t(80 + light + (x + y) % 40);
        }
    return p;
}

// Writes a JPEG with libjpeg directly, for colour spaces and headers encodeJpeg never writes.
std::vector<uint8_t> rawJpeg(int width, int height, int components, J_COLOR_SPACE space,
    const std::vector<uint8_t>& samples, int densityUnit = 0, int density = 1)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr err {};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    // Quality 100 keeps decoded samples close to those written, so the tests below can use tight
    // limits.
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Set after jpeg_set_defaults, which would otherwise reset them; in JFIF, unit 0 gives only an
    // aspect ratio, 1 dots per inch and 2 dots per centimetre.
    cinfo.density_unit = UINT8(densityUnit);
    cinfo.X_density = UINT16(density);
    cinfo.Y_density = UINT16(density);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        // samples holds rows packed at width * components bytes; the cast is only because
        // libjpeg's row type is not const.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + std::size_t(y) * std::size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + length);
    // jpeg_mem_dest allocates the buffer and leaves it to the caller, so it is freed once copied.
    std::free(buffer);
    return out;
}

} // namespace

TEST(JpegCodec, RoundTripStaysWithinTolerance)
{
    Picture original = photoLike(97, 61);
    original.setDpi(300, 300);
    const std::vector<uint8_t> file = encodeJpeg(original, 95);
    const Picture decoded = decodeJpeg(file.data(), file.size());
    ASSERT_EQ(decoded.format(), PixelFormat::Bit24);
    ASSERT_EQ(decoded.width(), 97);
    ASSERT_EQ(decoded.height(), 61);
    EXPECT_EQ(decoded.dpiX(), 300);
    long total = 0;
    int largest = 0;
    for (int y = 0; y < 61; ++y)
        for (int i = 0; i < 97 * 3; ++i) {
            const int d = std::abs(int(decoded.row(y)[i]) - int(original.row(y)[i]));
            total += d;
            largest = std::max(largest, d);
        }
    // At quality 95 the mean error must stay under 3 per channel and no single sample may differ
    // by 60 or more.
    EXPECT_LT(double(total) / (97 * 61 * 3), 3.0);
    EXPECT_LT(largest, 60);
}

TEST(JpegCodec, LowerQualityGivesSmallerFiles)
{
    const Picture p = photoLike(128, 96);
    const std::size_t q100 = encodeJpeg(p, 100).size();
    const std::size_t q90 = encodeJpeg(p, 90).size();
    const std::size_t q10 = encodeJpeg(p, 10).size();
    const std::size_t q0 = encodeJpeg(p, 0).size();
    EXPECT_GT(q100, q90);
    EXPECT_GT(q90, q10);
    // Greater-or-equal, since at very low qualities the sizes may already be the same.
    EXPECT_GE(q10, q0);
    // Quality is clamped to 0..100, so -5 must give exactly the quality-0 file and 250 the
    // quality-100 one.
    EXPECT_EQ(encodeJpeg(p, -5).size(), q0); // clamped
    EXPECT_EQ(encodeJpeg(p, 250).size(), q100);
}

TEST(JpegCodec, PalettedPicturesAreEncodedThroughTheirColours)
{
    Picture bw(16, 16, PixelFormat::Bit1);
    for (int y = 0; y < 16; ++y)
        bw.row(y)[0] = 0xFF; // left half white
    const std::vector<uint8_t> file = encodeJpeg(bw, 95);
    const Picture decoded = decodeJpeg(file.data(), file.size());
    // Pixels 2 and 13 lie away from the edge at column 8, where JPEG smears the two halves
    // together.
    EXPECT_GT(colourRed(decoded.colourAt(2, 8)), 240);
    EXPECT_LT(colourRed(decoded.colourAt(13, 8)), 15);
    EXPECT_THROW(encodeJpeg(Picture(), 90), ImageError);
}

TEST(JpegCodec, GreyAndCmykFilesDecodeTo24Bits)
{
    const Picture grey = [] {
        const std::vector<uint8_t> samples = { 0, 255, 128, 64 };
        const std::vector<uint8_t> f = rawJpeg(2, 2, 1, JCS_GRAYSCALE, samples);
        return decodeJpeg(f.data(), f.size());
    }();
    ASSERT_EQ(grey.format(), PixelFormat::Bit24);
    // Grey is spread over all three channels, so red equals blue; the tolerance of 3 allows for
    // loss.
    EXPECT_NEAR(colourRed(grey.colourAt(1, 0)), 255, 3);
    EXPECT_EQ(colourRed(grey.colourAt(0, 1)), colourBlue(grey.colourAt(0, 1)));

    // libjpeg marks CMYK files with the Adobe marker and so the values are Adobe's inverted ones:
    // 255 = no ink. Pixel 0 is white, pixel 1 full magenta and yellow (red).
    std::vector<uint8_t> cmyk;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // The change from white to red falls at column 8, the border between two 8 x 8 blocks,
            // so each block is uniform and decodes cleanly.
            const bool red = x >= 8;
            cmyk.insert(cmyk.end(), { 255, uint8_t(red ? 0 : 255), uint8_t(red ? 0 : 255), 255 });
        }
    const std::vector<uint8_t> f = rawJpeg(16, 8, 4, JCS_CMYK, cmyk);
    const Picture p = decodeJpeg(f.data(), f.size());
    ASSERT_EQ(p.format(), PixelFormat::Bit24);
    EXPECT_GT(colourGreen(p.colourAt(2, 2)), 245);
    EXPECT_GT(colourRed(p.colourAt(12, 2)), 245);
    EXPECT_LT(colourGreen(p.colourAt(12, 2)), 10);
}

TEST(JpegCodec, DensityBecomesDotsPerInch)
{
    const std::vector<uint8_t> samples(16, 100);
    struct Case {
        int unit;
        int density;
        int dpi;
    };
    // 118 dots per centimetre is 299.72 per inch and is expected as 300, so the conversion rounds;
    // unit 0 carries no physical size and gives 0.
    for (const Case& c : { Case { 1, 600, 600 }, Case { 2, 118, 300 }, Case { 0, 1, 0 } }) {
        const std::vector<uint8_t> f = rawJpeg(4, 4, 1, JCS_GRAYSCALE, samples, c.unit, c.density);
        const Picture p = decodeJpeg(f.data(), f.size());
        EXPECT_EQ(p.dpiX(), c.dpi) << c.unit;
        EXPECT_EQ(p.dpiY(), c.dpi) << c.unit;
    }
}
