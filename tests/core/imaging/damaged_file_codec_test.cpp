/*
 * Damages valid BMP and JPEG files one way each and checks that the decoder throws ImageError with
 * exactly the codec message for that damage. Each good file must decode first, so every case fails
 * only because of its own change. BMP cases come from edited bytes, truncation or BmpLayout fields
 * set out of range. JPEG cases edit the frame dimensions found by scanning for the start-of-frame
 * marker.
 */
#include "bmp_codec_fixtures.h"

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sift;
using namespace sift::testing;

namespace {

struct Damaged {
    const char* name;
    std::vector<uint8_t> bytes;
    // The exact what() text the decoder must give.
    std::string message;
};

BmpLayout grey8(int width, int height)
{
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bits = 8;
    s.palette = greyPalette(256);
    // Rows are padded to 4 bytes, so a width of 4 or of 1 takes 4 bytes per row.
    s.pixels.assign(std::size_t((width + 3) / 4 * 4 * height), 0);
    return s;
}

// Gives a 4 x 2 grey RLE8 picture. The streams below break it with a run of 5 in a row of 4, a
// delta 5 right or 3 up, or two end-of-lines before a run in a 2-row picture. They also break it
// with data that stops before the end-of-bitmap escape or inside a run or delta.
BmpLayout rle8(std::vector<uint8_t> data)
{
    BmpLayout s = grey8(4, 2);
    s.compression = 1;
    s.pixels = std::move(data);
    return s;
}

std::vector<uint8_t> withByte(std::vector<uint8_t> b, std::size_t at, uint8_t v)
{
    b[at] = v;
    return b;
}

std::vector<uint8_t> cut(std::vector<uint8_t> b, std::size_t size)
{
    b.resize(size);
    return b;
}

// Fails the case if decode returns. Any exception other than ImageError escapes and fails the
// test.
void expectError(const std::function<Picture(const uint8_t*, std::size_t)>& decode, const Damaged& c)
{
    try {
        decode(c.bytes.data(), c.bytes.size());
        ADD_FAILURE() << c.name << ": accepted";
    } catch (const ImageError& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
}

} // namespace

TEST(DamagedFiles, EachBmpDamageGivesItsError)
{
    const std::vector<uint8_t> good = buildBmp(grey8(4, 2));
    ASSERT_NO_THROW(decodeBmp(good.data(), good.size()));

    BmpLayout shortPalette = grey8(4, 1);
    shortPalette.palette = greyPalette(4);
    shortPalette.pixels = { 0, 1, 2, 4 }; // index 4 with four entries
    BmpLayout shortPalette1 = shortPalette;
    // 0x10 sets bit 4, so pixel 3 takes index 1 of a one-entry palette.
    shortPalette1.bits = 1;
    shortPalette1.palette = greyPalette(1);
    shortPalette1.pixels = { 0x10, 0, 0, 0 };
    BmpLayout huge = grey8(1, 1);
    huge.width = 100000;
    huge.height = 100000;
    BmpLayout zeroWidth = grey8(1, 1);
    zeroWidth.width = 0;
    BmpLayout zeroHeight = grey8(1, 1);
    zeroHeight.height = 0;
    BmpLayout minHeight = grey8(1, 1);
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned into a row count.
    minHeight.height = INT32_MIN;
    BmpLayout sevenBits = grey8(1, 1);
    sevenBits.bits = 7;
    BmpLayout embeddedJpeg = grey8(1, 1);
    // Compression 4 is BI_JPEG, an embedded JPEG stream.
    embeddedJpeg.compression = 4;
    BmpLayout rleDepth = grey8(1, 1);
    rleDepth.bits = 24;
    rleDepth.compression = 1;
    BmpLayout offsetOut = grey8(4, 2);
    offsetOut.offBits = 100000;
    BmpLayout offsetIn = grey8(4, 2);
    // 20 lies inside the 54 bytes of headers.
    offsetIn.offBits = 20;

    // Offset 14 holds the info header size. Writing 0x7F into byte 16 makes that size 0x7F0028,
    // beyond the file. Byte 21 is the top byte of the width, so setting its sign bit makes the
    // width negative. The palette case zeroes the two low bytes of the pixel offset and cuts the
    // file 100 bytes into the 1024-byte palette.
    const std::vector<Damaged> cases = {
        { "empty", {}, codec::kUnknownFormat },
        { "wrong magic", withByte(good, 0, 'X'), codec::kUnknownFormat },
        { "magic only", cut(good, 2), codec::kTruncated },
        { "info header cut", cut(good, 30), codec::kTruncated },
        { "header size 13", withByte(good, 14, 13), codec::kUnknownFormat },
        { "header size past the end", withByte(good, 16, 0x7F), codec::kTruncated },
        { "palette cut", cut(withByte(withByte(good, 10, 0), 11, 0), 54 + 100), codec::kTruncated },
        { "pixels cut", cut(good, good.size() - 5), codec::kTruncated },
        { "width 0", buildBmp(zeroWidth), codec::kBadSize },
        { "height 0", buildBmp(zeroHeight), codec::kBadSize },
        { "height INT_MIN", buildBmp(minHeight), codec::kBadSize },
        { "negative width", withByte(good, 21, 0x80), codec::kBadSize },
        { "100000 x 100000", buildBmp(huge), codec::kTooLarge },
        { "7 bits", buildBmp(sevenBits), codec::kUnsupportedBmp },
        { "embedded JPEG", buildBmp(embeddedJpeg), codec::kUnsupportedBmp },
        { "RLE8 at 24 bits", buildBmp(rleDepth), codec::kUnsupportedBmp },
        { "offset past the end", buildBmp(offsetOut), codec::kBadOffset },
        { "offset inside the headers", buildBmp(offsetIn), codec::kBadOffset },
        { "index past the palette", buildBmp(shortPalette), codec::kPaletteIndex },
        { "1-bit index past a one-entry palette", buildBmp(shortPalette1), codec::kPaletteIndex },
        { "RLE run past the right edge", buildBmp(rle8({ 5, 1, 0, 1 })), codec::kRleOutside },
        { "RLE absolute run past the right edge", buildBmp(rle8({ 2, 1, 0, 3, 1, 2, 3, 0, 0, 1 })),
            codec::kRleOutside },
        { "RLE run past the last row", buildBmp(rle8({ 0, 0, 0, 0, 1, 1, 0, 1 })), codec::kRleOutside },
        { "RLE delta past the right edge", buildBmp(rle8({ 0, 2, 5, 0, 0, 1 })), codec::kRleOutside },
        { "RLE delta past the last row", buildBmp(rle8({ 0, 2, 0, 3, 0, 1 })), codec::kRleOutside },
        { "RLE data ends early", buildBmp(rle8({ 4, 1, 0, 0 })), codec::kTruncated },
        { "RLE absolute run cut", buildBmp(rle8({ 0, 4, 1, 2 })), codec::kTruncated },
        { "RLE delta cut", buildBmp(rle8({ 0, 2, 1 })), codec::kTruncated },
    };
    for (const Damaged& c : cases)
        expectError(decodeBmp, c);
}

TEST(DamagedFiles, EachJpegDamageGivesItsError)
{
    Picture p(40, 40, PixelFormat::Bit24);
    for (int y = 0; y < 40; ++y)
        for (int i = 0; i < 120; ++i)
            p.row(y)[i] = uint8_t(i * 7 + y * 3);
    const std::vector<uint8_t> good = encodeJpeg(p, 90);
    ASSERT_NO_THROW(decodeJpeg(good.data(), good.size()));

    // The start-of-frame segment: FF C0, length, precision, height, width.
    std::size_t sof = 2;
    // Finds the first FF C0 marker, the baseline start-of-frame; its height and width follow
    // big-endian at offsets 5 to 8.
    while (sof + 1 < good.size() && !(good[sof] == 0xFF && good[sof + 1] == 0xC0))
        ++sof;
    // Ensures the marker was found with all four size bytes inside the file.
    ASSERT_LT(sof + 9, good.size());
    std::vector<uint8_t> huge = good;
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = 0xFF; // 65535 x 65535
    std::vector<uint8_t> tallTiny = good;
    // The height's high byte becomes 0x40, giving 0x40 × 256 + 40 = 16424 rows.
    tallTiny[sof + 5] = 0x40; // 16424 rows of data that ends after a few
    const std::vector<uint8_t> zeroWidth = withByte(withByte(good, sof + 7, 0), sof + 8, 0);

    // A BMP file must give the unknown-format message, not a JPEG error.
    const std::vector<Damaged> cases = {
        { "empty", {}, codec::kUnknownFormat },
        { "a BMP", buildBmp(grey8(1, 1)), codec::kUnknownFormat },
        { "start marker only", cut(good, 2), codec::kTruncated },
        { "cut in the headers", cut(good, 30), codec::kTruncated },
        { "cut in the data", cut(good, good.size() / 2), codec::kTruncated },
        { "65535 x 65535", huge, codec::kTooLarge },
        // Ended properly, but far too little data for its rows: refused from the header.
        { "height far beyond the data", tallTiny, codec::kDataTooSmall },
    };
    for (const Damaged& c : cases)
        expectError(decodeJpeg, c);

    // libjpeg's own diagnosis follows the common text.
    try {
        decodeJpeg(zeroWidth.data(), zeroWidth.size());
        ADD_FAILURE() << "a zero width was accepted";
    } catch (const ImageError& e) {
        // The whole string must match, the common text and the library's diagnosis together.
        EXPECT_EQ(std::string(e.what()), "Файл JPEG повреждён (недопустимый размер изображения).");
    }
}
