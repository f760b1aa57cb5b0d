/*
 * Reads the BMP file header and info header from a byte buffer, checks each field against the file
 * size and the supported depths and compressions, and returns a BmpHeader ready for decoding. The
 * checks run in order: signature, header variant, size and row order, depth and compression,
 * channel masks, decoded format and size limits, then the pixel offset, which can shorten the
 * palette that is read last. Every failure throws ImageError with a codec message.
 */
#include "imaging/bmp_header.h"

#include "base/image_error.h"
#include "imaging/codec_messages.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sift {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kOs2HeaderSize = 64;

uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t s32(const uint8_t* p)
{
    // Reinterprets the four bytes as signed: 9C FF FF FF reads as -100, the height of a top-down
    // file.
    return int32_t(u32(p));
}

[[noreturn]] void fail(const char* message)
{
    throw ImageError(message);
}

// The decoded format of a file with these bits and masks.
PixelFormat pictureFormat(int bitCount, uint32_t r, uint32_t g, uint32_t b)
{
    switch (bitCount) {
    case 1:
        return PixelFormat::Bit1;
    case 4:
        return PixelFormat::Bit4;
    case 8:
        return PixelFormat::Bit8;
    case 16:
        if (r == 0x7C00 && g == 0x03E0 && b == 0x001F)
            return PixelFormat::Bit15;
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            return PixelFormat::Bit16;
        return PixelFormat::Bit24; // other masks are converted
    case 24:
        return PixelFormat::Bit24;
    default:
        // Only 32 reaches here, since parseBmpHeader refuses every other depth before asking for
        // the format.
        return PixelFormat::Bit32;
    }
}

} // namespace

int dpiFromPelsPerMetre(int32_t pelsPerMetre)
{
    if (pelsPerMetre <= 0)
        return 0;
    return int(std::lround(double(pelsPerMetre) * 0.0254));
}

int32_t pelsPerMetreFromDpi(int dpi)
{
    if (dpi <= 0)
        return 0;
    // 72 dpi gives 72 / 0.0254 = 2834.6, rounded to 2835, and dpiFromPelsPerMetre turns 2835 back
    // into 72.
    return int32_t(std::lround(double(dpi) / 0.0254));
}

BmpHeader parseBmpHeader(const uint8_t* data, std::size_t size)
{
    // The signature is checked before the length, so a short buffer that is not a BMP reports an
    // unknown format rather than truncation.
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        fail(codec::kUnknownFormat);
    if (size < kFileHeaderSize + 4)
        fail(codec::kTruncated);

    const uint32_t offBits = u32(data + 10);
    const uint32_t infoSize = u32(data + 14);
    // Only the 12-byte core header or sizes of 16 and more are accepted, since 13 to 15 bytes
    // cannot hold the depth field at offset 14.
    if (infoSize < kCoreHeaderSize || (infoSize > kCoreHeaderSize && infoSize < 16))
        fail(codec::kUnknownFormat);
    if (uint64_t(kFileHeaderSize) + infoSize > size)
        fail(codec::kTruncated);
    const uint8_t* info = data + kFileHeaderSize;

    BmpHeader h;
    int64_t height = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t paletteStart = kFileHeaderSize + infoSize;
    bool os2 = false;

    if (infoSize == kCoreHeaderSize) {
        // OS/2 1.x / BITMAPCOREHEADER: 16-bit unsigned sizes, 3-byte palette entries.
        h.width = u16(info + 4);
        height = u16(info + 6);
        h.bitCount = u16(info + 10);
        paletteEntrySize = 3;
        os2 = true;
    } else {
        // BITMAPINFOHEADER and its successors, or the OS/2 2.x header, which shares the first
        // 40 bytes' layout and may be cut short anywhere after 16 bytes (missing fields are 0).
        uint8_t fields[kInfoHeaderSize] = {};
        std::copy_n(info, std::min<uint32_t>(infoSize, kInfoHeaderSize), fields);
        // Headers shorter than 40 bytes and the 64-byte one are taken as OS/2 2.x, which only
        // limits the compressions accepted below.
        os2 = infoSize < kInfoHeaderSize || infoSize == kOs2HeaderSize;
        const int32_t width = s32(fields + 4);
        if (width <= 0)
            fail(codec::kBadSize);
        h.width = width;
        height = s32(fields + 8);
        h.bitCount = u16(fields + 14);
        compression = u32(fields + 16);
        h.dpiX = dpiFromPelsPerMetre(s32(fields + 24));
        h.dpiY = dpiFromPelsPerMetre(s32(fields + 28));
        coloursUsed = u32(fields + 32);
    }

    // INT32_MIN is refused because its negation does not fit the int height; a core header with
    // width or height 0 also fails here.
    if (h.width <= 0 || height == 0 || height == INT32_MIN)
        fail(codec::kBadSize);
    h.topDown = height < 0;
    h.height = int(h.topDown ? -height : height);

    const int bits = h.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        fail(codec::kUnsupportedBmp);
    if (os2 && compression > 2)
        fail(codec::kUnsupportedBmp); // OS/2 Huffman 1D and RLE24
    // Any value outside the cases below, Jpeg and Png included, is refused.
    switch (BmpCompression(compression)) {
    case BmpCompression::Rgb:
        break;
    case BmpCompression::Rle8:
        if (bits != 8)
            fail(codec::kUnsupportedBmp);
        break;
    case BmpCompression::Rle4:
        if (bits != 4)
            fail(codec::kUnsupportedBmp);
        break;
    case BmpCompression::BitFields:
    case BmpCompression::AlphaBitFields:
        if (bits != 16 && bits != 32)
            fail(codec::kUnsupportedBmp);
        break;
    default:
        fail(codec::kUnsupportedBmp);
    }
    h.compression = BmpCompression(compression);

    if (h.compression == BmpCompression::BitFields || h.compression == BmpCompression::AlphaBitFields) {
        // A 40-byte header is followed by the masks; larger headers hold them.
        const uint8_t* masks = info + kInfoHeaderSize;
        // Only a 40-byte header keeps the masks after itself, and they push the palette start
        // further on. A larger header must be at least 52 bytes to hold three masks, which then
        // lie inside the header already checked against the size.
        if (infoSize == kInfoHeaderSize) {
            const std::size_t maskBytes = h.compression == BmpCompression::AlphaBitFields ? 16 : 12;
            if (paletteStart + maskBytes > size)
                fail(codec::kTruncated);
            paletteStart += maskBytes;
        } else if (infoSize < kInfoHeaderSize + 12) {
            fail(codec::kUnsupportedBmp);
        }
        h.redMask = u32(masks);
        h.greenMask = u32(masks + 4);
        h.blueMask = u32(masks + 8);
    } else if (bits == 16) {
        h.redMask = 0x7C00;
        h.greenMask = 0x03E0;
        h.blueMask = 0x001F;
    } else if (bits == 32) {
        h.redMask = 0x00FF0000;
        h.greenMask = 0x0000FF00;
        h.blueMask = 0x000000FF;
    }
    h.format = pictureFormat(bits, h.redMask, h.greenMask, h.blueMask);

    const std::size_t stride = rowStride(h.width, h.format);
    // Dividing the limit by the height, instead of multiplying the stride by it, keeps this check
    // free of overflow.
    if (stride == 0 || stride > kMaxPictureBytes / std::size_t(h.height))
        fail(codec::kTooLarge);
    checkPicturePixels(uint64_t(h.width), uint64_t(h.height));

    // The pixel data starts at bfOffBits; 0 there means "right after the palette".
    if (offBits > size || (offBits != 0 && offBits < kFileHeaderSize + infoSize))
        fail(codec::kBadOffset);

    if (bits <= 8) {
        std::size_t count = std::size_t(1) << bits;
        // A colours-used count only ever shortens the table: an 8-bit file announcing 16 gets 16
        // entries, and one announcing 300 keeps 256.
        if (infoSize != kCoreHeaderSize && coloursUsed != 0 && coloursUsed < count)
            count = coloursUsed;
        // Some writers store fewer entries than they announce and start the pixels right after
        // them: take only the entries that lie before the pixel data.
        if (offBits > paletteStart)
            count = std::min(count, (offBits - paletteStart) / paletteEntrySize);
        if (paletteStart + count * paletteEntrySize > size)
            fail(codec::kTruncated);
        h.palette.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* e = data + paletteStart + i * paletteEntrySize;
            h.palette.push_back(makeColour(e[2], e[1], e[0]));
        }
        paletteStart += count * paletteEntrySize;
    }

    h.pixelOffset = offBits != 0 ? offBits : paletteStart;
    // This cannot wrap: a nonzero offset was checked against the size, and otherwise the palette,
    // the masks or the info header was checked to end inside the file.
    h.pixelBytes = size - h.pixelOffset;
    return h;
}

} // namespace sift
