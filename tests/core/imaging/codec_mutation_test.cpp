// Feeds a few thousand mutated and truncated files, made with a fixed seed, to the decoders. Each
// must end in a picture or an ImageError; the sanitizer build catches any read out of bounds.

#include "bmp_codec_fixtures.h"
#include "png_tiff_codec_fixtures.h"

#include "base/image_error.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <random>

using namespace sift;
using namespace sift::testing;

namespace {

struct Sample {
    const char* name;
    std::vector<uint8_t> bytes;
    PictureFileFormat format;
};

std::vector<Sample> samples()
{
    std::vector<Sample> list;
    Picture colour(23, 17, PixelFormat::Bit24);
    for (int y = 0; y < 17; ++y)
        for (int i = 0; i < 69; ++i)
            colour.row(y)[i] = uint8_t(i * 5 + y * 11);
    colour.setDpi(300, 300);
    for (PixelFormat f : { PixelFormat::Bit1, PixelFormat::Bit4, PixelFormat::Bit8, PixelFormat::Bit24 })
        list.push_back({ "bmp", encodeBmp(colour.convertedTo(f == PixelFormat::Bit4 ? PixelFormat::Bit8 : f)),
            PictureFileFormat::Bmp });
    list.push_back({ "bmp 4-bit", encodeBmp(Picture(23, 17, PixelFormat::Bit4)), PictureFileFormat::Bmp });
    list.push_back({ "bmp 16-bit", encodeBmp(Picture(9, 5, PixelFormat::Bit16)), PictureFileFormat::Bmp });

    BmpLayout rle8;
    rle8.width = 6;
    rle8.height = 4;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = greyPalette(16);
    // No end-of-bitmap escape: a mutated, larger height then runs out of data instead of
    // describing a large empty picture, which would only cost the test time.
    rle8.pixels = { 3, 1, 0, 2, 1, 1, 2, 5, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 6, 9, 0, 0 };
    list.push_back({ "rle8", buildBmp(rle8), PictureFileFormat::Bmp });
    BmpLayout rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.pixels = { 3, 0x12, 0, 2, 1, 1, 2, 0x55, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 6, 0x9A, 0, 0 };
    list.push_back({ "rle4", buildBmp(rle4), PictureFileFormat::Bmp });
    BmpLayout core;
    core.infoSize = 12;
    core.width = 5;
    core.height = 3;
    core.bits = 8;
    core.palette = greyPalette(256);
    core.pixels.assign(8 * 3, 7);
    list.push_back({ "core", buildBmp(core), PictureFileFormat::Bmp });
    BmpLayout fields;
    fields.infoSize = 124;
    fields.width = 3;
    fields.height = -2;
    fields.bits = 32;
    fields.compression = 3;
    fields.masks = { 0xFF000000, 0xFF0000, 0xFF00 };
    fields.pixels.assign(24, 0x5C);
    list.push_back({ "v5 bit fields", buildBmp(fields), PictureFileFormat::Bmp });

    list.push_back({ "jpeg", encodeJpeg(colour, 80), PictureFileFormat::Jpeg });
    list.push_back({ "jpeg large", encodeJpeg(Picture(300, 40, PixelFormat::Bit24), 50), PictureFileFormat::Jpeg });

    PngLayout png;
    png.width = 7;
    png.height = 3;
    png.bitDepth = 4;
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    png.palette = { { 0, 0, 0 }, { 9, 9, 9 }, { 200, 1, 2 } };
    png.rows.assign(3, { 0x01, 0x20, 0x12, 0x10 });
    list.push_back({ "png", buildPng(png), PictureFileFormat::Png });
    TiffLayout tiff;
    tiff.width = 5;
    tiff.height = 3;
    tiff.rows.assign(3, { 1, 2, 3, 4, 5 });
    list.push_back({ "tiff", buildTiff(tiff), PictureFileFormat::Tiff });
    return list;
}

// Values that sit on the edges of the header fields' ranges.
constexpr uint32_t kInteresting[] = { 0, 1, 2, 3, 4, 8, 12, 16, 24, 32, 40, 64, 108, 124, 255, 256, 0x7FFF, 0x8000,
    0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE };

std::vector<uint8_t> mutate(const std::vector<uint8_t>& original, std::mt19937& random)
{
    std::vector<uint8_t> b = original;
    const std::size_t header = std::min<std::size_t>(b.size(), 140);
    switch (random() % 4) {
    case 0: // flip bits in the headers
        for (unsigned n = 1 + random() % 4; n > 0; --n)
            b[random() % header] ^= uint8_t(1u << (random() % 8));
        break;
    case 1: { // a boundary value over a header field
        const uint32_t v = kInteresting[random() % std::size(kInteresting)];
        const std::size_t at = random() % (header - 4);
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
        break;
    }
    case 2: // truncation
        b.resize(random() % b.size());
        break;
    default: // random bytes anywhere
        for (unsigned n = 1 + random() % 8; n > 0; --n)
            b[random() % b.size()] = uint8_t(random());
        break;
    }
    return b;
}

} // namespace

TEST(CodecMutation, MutatedFilesEndInAPictureOrAnImageError)
{
    std::mt19937 random(20240531);
    int accepted = 0;
    int refused = 0;
    for (const Sample& s : samples()) {
        ASSERT_NO_THROW(decodePicture(s.bytes.data(), s.bytes.size(), s.format)) << s.name;
        for (int i = 0; i < 300; ++i) {
            const std::vector<uint8_t> b = mutate(s.bytes, random);
            try {
                const Picture p = decodePicture(b.data(), b.size(), s.format);
                ASSERT_FALSE(p.empty()) << s.name << " mutation " << i;
                ASSERT_EQ(p.byteSize(), p.stride() * std::size_t(p.height())) << s.name << " mutation " << i;
                ++accepted;
            } catch (const ImageError& e) {
                ASSERT_NE(std::string(e.what()), "") << s.name << " mutation " << i;
                ++refused;
            }
        }
    }
    // Both outcomes occur, so the mutations neither all miss nor all break the files.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}
