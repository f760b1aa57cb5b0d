// Files whose headers claim far more than their data can hold: each is refused before anything
// of the claimed size is allocated, with a message that says what is wrong.

#include "png_tiff_codec_fixtures.h"

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <jpeglib.h>
#include <zlib.h>

using namespace sift;
using namespace sift::testing;

namespace {

void putBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBig32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

/// A PNG of one IHDR, one IDAT holding a few compressed bytes and IEND: some 80 bytes that claim
/// a picture of width x height.
std::vector<uint8_t> claimingPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<uint8_t> ihdr;
    putBig32(ihdr, width);
    putBig32(ihdr, height);
    ihdr.insert(ihdr.end(), { depth, colourType, 0, 0, 0 });
    putChunk(out, "IHDR", ihdr);
    const uint8_t raw[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    std::vector<uint8_t> idat(64);
    uLongf n = uLongf(idat.size());
    compress2(idat.data(), &n, raw, sizeof raw, 9);
    idat.resize(n);
    putChunk(out, "IDAT", idat);
    putChunk(out, "IEND", {});
    return out;
}

uint16_t little16(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

/// Sets a tag of a little-endian TIFF's first directory to a LONG value.
void setTiffTag(std::vector<uint8_t>& b, uint16_t tag, uint32_t value)
{
    const std::size_t ifd = b[4] | b[5] << 8 | b[6] << 16 | std::size_t(b[7]) << 24;
    const uint16_t entries = little16(b, ifd);
    for (uint16_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + std::size_t(i) * 12;
        if (little16(b, e) != tag)
            continue;
        b[e + 2] = 4; // LONG
        b[e + 3] = 0;
        for (int k = 0; k < 4; ++k)
            b[e + 8 + k] = uint8_t(value >> (8 * k));
        return;
    }
    ADD_FAILURE() << "no tag " << tag;
}

uint32_t tiffTag(const std::vector<uint8_t>& b, uint16_t tag)
{
    const std::size_t ifd = b[4] | b[5] << 8 | b[6] << 16 | std::size_t(b[7]) << 24;
    for (uint16_t i = 0; i < little16(b, ifd); ++i) {
        const std::size_t e = ifd + 2 + std::size_t(i) * 12;
        if (little16(b, e) == tag)
            return little16(b, e + 2) == 3 ? little16(b, e + 8)
                                           : uint32_t(b[e + 8] | b[e + 9] << 8 | b[e + 10] << 16 | b[e + 11] << 24);
    }
    return 0;
}

TiffLayout plainTiff(uint32_t width, uint32_t height, uint16_t bits, uint16_t compression, uint32_t rowsPerStrip)
{
    TiffLayout s;
    s.width = width;
    s.height = height;
    s.bitsPerSample = bits;
    s.compression = compression;
    s.rowsPerStrip = rowsPerStrip;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row((width * bits + 7) / 8);
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = uint8_t((x * 7 + y * 13) & (bits == 1 ? 0x0F : 0xFF));
        s.rows.push_back(row);
    }
    return s;
}

std::string refusal(const std::function<Picture(const uint8_t*, std::size_t)>& decode, const std::vector<uint8_t>& b)
{
    try {
        const Picture p = decode(b.data(), b.size());
        return "accepted as " + std::to_string(p.width()) + " x " + std::to_string(p.height());
    } catch (const ImageError& e) {
        return e.what();
    }
}

/// A greyscale JPEG written with the given scan script (none: baseline).
std::vector<uint8_t> greyJpeg(int size, const std::vector<jpeg_scan_info>& script)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&c, &buffer, &length);
    c.image_width = JDIMENSION(size);
    c.image_height = JDIMENSION(size);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    if (!script.empty()) {
        c.scan_info = script.data();
        c.num_scans = int(script.size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<std::size_t>(size));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < size; ++x)
            row[std::size_t(x)] = uint8_t((x * 5 + int(c.next_scanline) * 3) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

jpeg_scan_info scan(int ss, int se)
{
    jpeg_scan_info s {};
    s.comps_in_scan = 1;
    s.component_index[0] = 0;
    s.Ss = ss;
    s.Se = se;
    return s;
}

} // namespace

TEST(DecompressionBombs, PngHeadersClaimingMoreThanTheDataHoldAreRefusedBeforeLibpngAllocates)
{
    const std::vector<uint8_t> grey = claimingPng(0x7FFFFFFF, 1, 8, PNG_COLOR_TYPE_GRAY);
    EXPECT_LT(grey.size(), 90u);
    EXPECT_EQ(refusal(decodePng, grey), codec::kDataTooSmall);
    // 16-bit grey with alpha: libpng's own row would be 4 bytes a pixel, 8 GB.
    EXPECT_EQ(refusal(decodePng, claimingPng(0x7FFFFFFF, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA)), codec::kTooLarge);
    EXPECT_EQ(refusal(decodePng, claimingPng(20000, 20000, 8, PNG_COLOR_TYPE_GRAY)), codec::kDataTooSmall);
    // The same small data for a small picture is read (and found short).
    EXPECT_EQ(refusal(decodePng, claimingPng(4, 1, 8, PNG_COLOR_TYPE_GRAY)), "accepted as 4 x 1");
}

TEST(DecompressionBombs, TiffStripsThatCannotHoldTheClaimedPictureAreRefused)
{
    // LZW of a small picture, its size tags then raised to 23170 x 23170 (2.1 GB of raster).
    std::vector<uint8_t> lzw = buildTiff(plainTiff(8, 8, 8, COMPRESSION_LZW, 8));
    ASSERT_EQ(refusal(decodeTiff, lzw), "accepted as 8 x 8");
    setTiffTag(lzw, TIFFTAG_IMAGEWIDTH, 23170);
    setTiffTag(lzw, TIFFTAG_IMAGELENGTH, 23170);
    setTiffTag(lzw, TIFFTAG_ROWSPERSTRIP, 23170);
    EXPECT_LT(lzw.size(), 256u);
    EXPECT_EQ(refusal(decodeTiff, lzw), codec::kDataTooSmall);

    for (uint16_t compression : { COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX4 }) {
        std::vector<uint8_t> b
            = buildTiff(plainTiff(64, 64, compression == COMPRESSION_CCITTFAX4 ? 1 : 8, compression, 64));
        ASSERT_EQ(refusal(decodeTiff, b), "accepted as 64 x 64") << compression;
        setTiffTag(b, TIFFTAG_IMAGEWIDTH, 23170);
        setTiffTag(b, TIFFTAG_IMAGELENGTH, 23170);
        setTiffTag(b, TIFFTAG_ROWSPERSTRIP, 23170);
        EXPECT_EQ(refusal(decodeTiff, b), codec::kDataTooSmall) << compression;
    }
}

TEST(DecompressionBombs, OneFlippedBitInTheHeightOfAStoredTiffIsRefused)
{
    // 53 x 31 at 1 bit, one strip of 7 x 31 stored bytes.
    std::vector<uint8_t> b = buildTiff(plainTiff(53, 31, 1, COMPRESSION_NONE, 31));
    ASSERT_EQ(refusal(decodeTiff, b), "accepted as 53 x 31");
    setTiffTag(b, TIFFTAG_IMAGELENGTH, tiffTag(b, TIFFTAG_IMAGELENGTH) ^ (1u << 23));
    setTiffTag(b, TIFFTAG_ROWSPERSTRIP, 8388639);
    ASSERT_EQ(tiffTag(b, TIFFTAG_IMAGELENGTH), 8388639u);
    EXPECT_EQ(refusal(decodeTiff, b), codec::kDataTooSmall);
}

TEST(DecompressionBombs, TheFirstDamagedTiffStripEndsTheRead)
{
    const std::vector<uint8_t> good = buildTiff(plainTiff(32, 32, 8, COMPRESSION_LZW, 4));
    ASSERT_EQ(refusal(decodeTiff, good), "accepted as 32 x 32");
    // The third strip's data overwritten with codes no LZW table has.
    std::vector<uint8_t> b = good;
    const uint32_t offsets = tiffTag(b, TIFFTAG_STRIPOFFSETS);
    const uint32_t third
        = uint32_t(b[offsets + 8] | b[offsets + 9] << 8 | b[offsets + 10] << 16 | b[offsets + 11] << 24);
    for (uint32_t i = third + 2; i < third + 12; ++i)
        b[i] = 0xFF;
    EXPECT_EQ(refusal(decodeTiff, b), codec::kTiffDamaged);
}

TEST(DecompressionBombs, AJpegWithMoreThan32ScansIsRefusedWithItsOwnMessage)
{
    // The DC scan and one scan per AC coefficient: 64 scans, a valid file.
    std::vector<jpeg_scan_info> many = { scan(0, 0) };
    for (int k = 1; k < 64; ++k)
        many.push_back(scan(k, k));
    const std::vector<uint8_t> bomb = greyJpeg(64, many);
    EXPECT_EQ(refusal(decodeJpeg, bomb), codec::kJpegTooManyScans);
    // What `info` shows comes from the headers alone.
    const PictureSummary summary = readJpegSummary(bomb.data(), bomb.size());
    EXPECT_EQ(summary.width, 64);
    EXPECT_EQ(summary.height, 64);
    EXPECT_EQ(summary.format, PixelFormat::Bit24);
    // 32 scans are read: the DC scan, 30 single coefficients and the rest.
    std::vector<jpeg_scan_info> allowed = { scan(0, 0) };
    for (int k = 1; k < 31; ++k)
        allowed.push_back(scan(k, k));
    allowed.push_back(scan(31, 63));
    EXPECT_EQ(refusal(decodeJpeg, greyJpeg(64, allowed)), "accepted as 64 x 64");
}

TEST(DecompressionBombs, APngPaddedAfterItsEndIsBoundedByItsCompressedRows)
{
    // 8 bytes of IDAT claiming 20000 x 20000 grey, then 400 KB after IEND: the file is large enough
    // for the claim, its compressed rows are not.
    std::vector<uint8_t> padded = claimingPng(20000, 20000, 8, PNG_COLOR_TYPE_GRAY);
    padded.resize(padded.size() + 400'000, 0);
    EXPECT_EQ(refusal(decodePng, padded), codec::kDataTooSmall);
    EXPECT_THROW(readPngSummary(padded.data(), padded.size()), ImageError);
}

TEST(DecompressionBombs, AJpegWhoseScanDataCannotCodeEveryBlockIsRefusedBeforeDecoding)
{
    // A progressive 64 x 64 whose frame header is raised to 18000 x 18000, cut after its first scan
    // header and ended there: 5 million blocks, a few bytes of data. Without the end marker the
    // file is said to be cut short, and just as early.
    std::vector<jpeg_scan_info> script = { scan(0, 0), scan(1, 63) };
    std::vector<uint8_t> b = greyJpeg(64, script);
    std::size_t sof = 0, sos = 0;
    for (std::size_t i = 2; i + 1 < b.size() && !sos; ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC2)
            sof = i;
        else if (b[i] == 0xFF && b[i + 1] == 0xDA)
            sos = i;
    ASSERT_TRUE(sof && sos);
    for (const std::size_t at : { sof + 5, sof + 7 }) { // height, width
        b[at] = uint8_t(18000 >> 8);
        b[at + 1] = uint8_t(18000 & 0xFF);
    }
    b.resize(sos + 2 + (b[sos + 2] << 8 | b[sos + 3]) + 40);
    EXPECT_EQ(refusal(decodeJpeg, b), codec::kTruncated);
    b.insert(b.end(), { 0xFF, 0xD9 });
    EXPECT_LT(b.size(), 1000u);
    EXPECT_EQ(refusal(decodeJpeg, b), codec::kDataTooSmall);
    EXPECT_THROW(readJpegSummary(b.data(), b.size()), ImageError);
}

TEST(DecompressionBombs, TiffCompressionsWithoutAKnownBoundAreRefusedAtTheHeader)
{
    for (const uint32_t compression :
        { 50000u /* ZSTD */, 34925u /* LZMA */, 34661u /* JBIG */, 32909u /* PixarLog */, 60001u /* nobody's */ }) {
        std::vector<uint8_t> b = buildTiff(plainTiff(8, 8, 8, COMPRESSION_NONE, 8));
        setTiffTag(b, TIFFTAG_COMPRESSION, compression);
        EXPECT_EQ(refusal(decodeTiff, b), codec::kTiffCompression) << compression;
        EXPECT_THROW(readTiffSummary(b.data(), b.size()), ImageError) << compression;
    }
}

TEST(DecompressionBombs, ThePixelCapRefusesEveryFormatFromItsHeader)
{
    Picture p(100, 100, PixelFormat::Bit24);
    const std::vector<uint8_t> bmp = encodeBmp(p);
    const std::vector<uint8_t> jpeg = encodeJpeg(p, 90);
    const std::vector<uint8_t> tiff = buildTiff(plainTiff(100, 100, 8, COMPRESSION_NONE, 10));
    PngLayout pngLayout;
    pngLayout.width = 100;
    pngLayout.height = 100;
    pngLayout.colourType = PNG_COLOR_TYPE_GRAY;
    pngLayout.rows.assign(100, std::vector<uint8_t>(100, 7));
    const std::vector<uint8_t> png = buildPng(pngLayout);
    const std::pair<std::function<Picture(const uint8_t*, std::size_t)>, const std::vector<uint8_t>*> files[]
        = { { decodeBmp, &bmp }, { decodeJpeg, &jpeg }, { decodeTiff, &tiff }, { decodePng, &png } };
    for (const auto& [decode, bytes] : files) {
        setMaxPicturePixels(10'000);
        EXPECT_EQ(refusal(decode, *bytes), "accepted as 100 x 100");
        setMaxPicturePixels(9'999);
        EXPECT_EQ(refusal(decode, *bytes), codec::kTooLarge);
        setMaxPicturePixels(0); // the default again
        EXPECT_EQ(maxPicturePixels(), kDefaultMaxPicturePixels);
    }
}

TEST(DecompressionBombs, SummariesFromTheHeadersAgreeWithTheDecodedPictures)
{
    Picture colour(37, 21, PixelFormat::Bit24);
    colour.setDpi(300, 150);
    Picture bits(45, 9, PixelFormat::Bit1);
    TiffLayout greyTiff = plainTiff(13, 80, 8, COMPRESSION_LZW, 3);
    greyTiff.resolution = 600;
    PngLayout pngLayout;
    pngLayout.width = 9;
    pngLayout.height = 4;
    pngLayout.colourType = PNG_COLOR_TYPE_GRAY;
    pngLayout.rows.assign(4, std::vector<uint8_t>(9, 100));
    const std::vector<std::vector<uint8_t>> files = { encodeBmp(colour), encodeBmp(bits), encodeBmp(colour.toBit8()),
        encodeJpeg(colour, 80), buildTiff(greyTiff), buildPng(pngLayout) };
    for (const std::vector<uint8_t>& b : files) {
        const PictureFileFormat format = formatFromSignature(b.data(), b.size());
        const Picture p = decodePicture(b.data(), b.size(), format);
        const PictureSummary s = format == PictureFileFormat::Bmp ? readBmpSummary(b.data(), b.size())
            : format == PictureFileFormat::Png                    ? readPngSummary(b.data(), b.size())
            : format == PictureFileFormat::Tiff                   ? readTiffSummary(b.data(), b.size())
                                                                  : readJpegSummary(b.data(), b.size());
        SCOPED_TRACE(int(format));
        EXPECT_EQ(s.width, p.width());
        EXPECT_EQ(s.height, p.height());
        EXPECT_EQ(s.format, p.format());
        EXPECT_EQ(s.paletteSize, p.palette().size());
        EXPECT_EQ(s.dpiX, p.dpiX());
        EXPECT_EQ(s.dpiY, p.dpiY());
    }
    // A BMP whose pixel data is cut off still has its size told; decoding it is refused.
    std::vector<uint8_t> cut = encodeBmp(colour);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(readBmpSummary(cut.data(), cut.size()).width, 37);
    EXPECT_EQ(refusal(decodeBmp, cut), codec::kTruncated);
}

TEST(DecompressionBombs, TiffBandsLandInTheirRowsWhateverTheOrientation)
{
    // 150 rows in strips of 2: three bands of up to 64 rows. Bottom-left files are upside down.
    for (const uint16_t orientation : { 0, int(ORIENTATION_TOPLEFT), int(ORIENTATION_BOTLEFT) }) {
        TiffLayout layout = plainTiff(3, 150, 8, COMPRESSION_LZW, 2);
        layout.orientation = orientation;
        for (uint32_t y = 0; y < 150; ++y)
            layout.rows[y] = { uint8_t(y), uint8_t(y + 1), uint8_t(255 - y) };
        const std::vector<uint8_t> b = buildTiff(layout);
        const Picture p = decodeTiff(b.data(), b.size());
        ASSERT_EQ(p.format(), PixelFormat::Bit8);
        for (int y = 0; y < 150; ++y) {
            const int source = orientation == ORIENTATION_BOTLEFT ? 149 - y : y;
            ASSERT_EQ(p.row(y)[0], source) << orientation << " row " << y;
            ASSERT_EQ(p.row(y)[2], 255 - source) << orientation << " row " << y;
        }
    }
}
