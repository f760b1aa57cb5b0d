// decodeBmp: uncompressed and bit-field pixel data; RLE lives in bmp_rle.cpp.

#include "base/image_error.h"
#include "imaging/bmp_header.h"
#include "imaging/bmp_rle.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>

namespace sift {

namespace {

// Extracts one channel of a bit-field pixel and scales it to 0..255.
struct Channel {
    explicit Channel(uint32_t mask)
        : m_mask(mask)
    {
        if (mask == 0)
            return;
        m_shift = std::countr_zero(mask);
        const int bits = std::min(std::countr_one(mask >> m_shift), 16);
        m_max = (uint32_t(1) << bits) - 1;
    }
    uint8_t operator()(uint32_t pixel) const
    {
        if (m_max == 0)
            return 0;
        const uint32_t v = ((pixel & m_mask) >> m_shift) & m_max;
        return uint8_t((v * 255 + m_max / 2) / m_max);
    }

private:
    uint32_t m_mask;
    int m_shift = 0;
    uint32_t m_max = 0;
};

// 16- or 32-bit pixels with masks that match no stored layout, into 24 or 32 bits (B,G,R[,0]).
void convertBitFields(const BmpHeader& h, const uint8_t* src, std::size_t fileStride, Picture& picture)
{
    const Channel red(h.redMask), green(h.greenMask), blue(h.blueMask);
    const int bytesIn = h.bitCount / 8;
    const int bytesOut = picture.format() == PixelFormat::Bit32 ? 4 : 3;
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* s = src + std::size_t(y) * fileStride;
        uint8_t* d = picture.row(h.topDown ? y : h.height - 1 - y);
        for (int x = 0; x < h.width; ++x, s += bytesIn, d += bytesOut) {
            uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8);
            if (bytesIn == 4)
                v |= (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 24);
            d[0] = blue(v);
            d[1] = green(v);
            d[2] = red(v);
        }
    }
}

// Rows whose stored layout is the picture's own: one copy per row. The bits past the width in
// the last byte of a 1- or 4-bit row are cleared so that equal pictures compare equal.
void copyRows(const BmpHeader& h, const uint8_t* src, std::size_t fileStride, Picture& picture)
{
    const uint64_t rowBits = uint64_t(h.width) * uint64_t(h.bitCount);
    const std::size_t rowBytes = std::size_t((rowBits + 7) / 8);
    const unsigned spareBits = unsigned(rowBytes * 8 - rowBits);
    const uint8_t lastMask = uint8_t(0xFF << spareBits);
    for (int y = 0; y < h.height; ++y) {
        uint8_t* d = picture.row(h.topDown ? y : h.height - 1 - y);
        std::memcpy(d, src + std::size_t(y) * fileStride, rowBytes);
        if (spareBits)
            d[rowBytes - 1] &= lastMask;
    }
}

// True when the file's rows have the decoded picture's layout byte for byte.
bool storedAsPicture(const BmpHeader& h)
{
    switch (h.bitCount) {
    case 16:
        return h.format != PixelFormat::Bit24;
    case 32:
        return h.redMask == 0x00FF0000 && h.greenMask == 0x0000FF00 && h.blueMask == 0x000000FF;
    default:
        return true;
    }
}

// Largest palette index used by a 1-, 4- or 8-bit picture.
int largestIndex(const Picture& picture)
{
    const int width = picture.width();
    int largest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* r = picture.row(y);
        switch (picture.format()) {
        case PixelFormat::Bit8: {
            uint8_t m = 0;
            for (int x = 0; x < width; ++x)
                m = std::max(m, r[x]);
            largest = std::max(largest, int(m));
            break;
        }
        case PixelFormat::Bit4:
            for (int x = 0; x < width; ++x)
                largest = std::max(largest, (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4));
            break;
        default: // 1 bit: the spare bits of the last byte are already cleared
            for (std::size_t b = 0; b < (std::size_t(width) + 7) / 8; ++b)
                if (r[b])
                    return 1;
            break;
        }
    }
    return largest;
}

} // namespace

std::optional<Picture> decodeBmpRows(const BmpHeader& h, std::size_t pixelBytes,
    const std::function<bool(uint8_t* out, std::size_t offset, std::size_t size)>& read)
{
    if (h.compression == BmpCompression::Rle8 || h.compression == BmpCompression::Rle4 || !storedAsPicture(h))
        return std::nullopt;
    const std::size_t fileStride = std::size_t(((uint64_t(h.width) * uint64_t(h.bitCount) + 31) / 32) * 4);
    const uint64_t rowBits = uint64_t(h.width) * uint64_t(h.bitCount);
    const std::size_t rowBytes = std::size_t((rowBits + 7) / 8);
    // The last row may lack its padding.
    if (uint64_t(fileStride) * uint64_t(h.height - 1) + rowBytes > pixelBytes)
        throw ImageError(codec::kTruncated);
    Picture picture(h.width, h.height, h.format);
    picture.setDpi(h.dpiX, h.dpiY);
    if (!h.palette.empty())
        picture.setPalette(h.palette);
    const unsigned spareBits = unsigned(rowBytes * 8 - rowBits);
    const uint8_t lastMask = uint8_t(0xFF << spareBits);
    for (int y = 0; y < h.height; ++y) {
        uint8_t* d = picture.row(h.topDown ? y : h.height - 1 - y);
        if (!read(d, h.pixelOffset + std::size_t(y) * fileStride, rowBytes))
            throw ImageError(codec::kTruncated);
        if (spareBits)
            d[rowBytes - 1] &= lastMask;
    }
    if (h.bitCount <= 8 && picture.palette().size() < (std::size_t(1) << h.bitCount)
        && std::size_t(largestIndex(picture)) >= picture.palette().size())
        throw ImageError(codec::kPaletteIndex);
    return picture;
}

PictureSummary readBmpSummary(const uint8_t* data, std::size_t size)
{
    const BmpHeader h = parseBmpHeader(data, size);
    PictureSummary out;
    out.width = h.width;
    out.height = h.height;
    out.format = h.format;
    if (bitsPerPixel(h.format) <= 8)
        out.paletteSize = h.palette.empty() ? std::size_t(1) << bitsPerPixel(h.format) : h.palette.size();
    out.dpiX = h.dpiX;
    out.dpiY = h.dpiY;
    return out;
}

Picture decodeBmp(const uint8_t* data, std::size_t size)
{
    const BmpHeader h = parseBmpHeader(data, size);
    const uint8_t* pixels = data + h.pixelOffset;

    const bool rle = h.compression == BmpCompression::Rle8 || h.compression == BmpCompression::Rle4;
    const std::size_t fileStride = std::size_t(((uint64_t(h.width) * uint64_t(h.bitCount) + 31) / 32) * 4);
    // Check the data before allocating: a small damaged file must not cost a large picture.
    if (rle) {
        checkBmpRle(pixels, h.pixelBytes, h.width, h.height, h.compression == BmpCompression::Rle4);
    } else {
        // The last row may lack its padding.
        const uint64_t lastRow = (uint64_t(h.width) * uint64_t(h.bitCount) + 7) / 8;
        if (uint64_t(fileStride) * uint64_t(h.height - 1) + lastRow > h.pixelBytes)
            throw ImageError(codec::kTruncated);
    }

    Picture picture(h.width, h.height, h.format);
    picture.setDpi(h.dpiX, h.dpiY);
    if (!h.palette.empty())
        picture.setPalette(h.palette);

    if (rle)
        decodeBmpRle(pixels, h.pixelBytes, h.topDown, picture);
    else if (storedAsPicture(h))
        copyRows(h, pixels, fileStride, picture);
    else
        convertBitFields(h, pixels, fileStride, picture);

    // A file whose palette is shorter than its indices reach is refused rather than guessed at.
    if (h.bitCount <= 8 && picture.palette().size() < (std::size_t(1) << h.bitCount)
        && std::size_t(largestIndex(picture)) >= picture.palette().size())
        throw ImageError(codec::kPaletteIndex);
    return picture;
}

} // namespace sift
