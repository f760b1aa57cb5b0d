// encodeBmp: uncompressed BMP with a 40-byte info header at the picture's own depth.

#include "base/image_error.h"
#include "imaging/bmp_header.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <cstring>

namespace sift {

namespace {

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

// Builds the whole file in one buffer sized up front. The buffer holds the file header, the info
// header, the 5-6-5 masks for 16-bit pictures, the palette for 8 bits or fewer, and then the rows.
std::vector<uint8_t> encodeBmp(const Picture& picture)
{
    const PixelFormat format = picture.format();
    const int bits = picture.bitsPerPixel();
    if (picture.empty() || bits == 0)
        throw ImageError(codec::kEmptyPicture);

    std::vector<Colour> palette;
    if (bits <= 8) {
        palette = picture.palette();
        if (palette.empty()) // keep the file readable: an empty table would mean 2^bits entries
            palette = Picture(1, 1, format).palette();
    }
    const bool masks = format == PixelFormat::Bit16;
    const std::size_t headers = 14 + 40 + (masks ? 12 : 0);
    const std::size_t offset = headers + palette.size() * 4;
    const std::size_t stride = picture.stride();
    // Rows are written with the picture's own stride, which also becomes the row length in the
    // file.
    const std::size_t imageBytes = stride * std::size_t(picture.height());
    const std::size_t total = offset + imageBytes;

    std::vector<uint8_t> out(total);
    uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, uint32_t(total));
    put32(p + 10, uint32_t(offset));
    uint8_t* info = p + 14;
    put32(info, 40);
    put32(info + 4, uint32_t(picture.width()));
    put32(info + 8, uint32_t(picture.height())); // positive: bottom-up rows
    put16(info + 12, 1);
    put16(info + 14, uint16_t(bits));
    put32(info + 16, masks ? 3 : 0); // BI_BITFIELDS for 5-6-5, else BI_RGB
    put32(info + 20, uint32_t(imageBytes));
    // For example, 300 dpi gives 300 / 0.0254 = 11811.02, written as 11811; an unset 0 dpi stays
    // 0.
    put32(info + 24, uint32_t(pelsPerMetreFromDpi(picture.dpiX())));
    put32(info + 28, uint32_t(pelsPerMetreFromDpi(picture.dpiY())));
    // The colour count equals the entries written, so a reader takes exactly this table; the next
    // field, 0 important colours, is read by BMP readers as all of them.
    put32(info + 32, uint32_t(palette.size()));
    put32(info + 36, 0);
    if (masks) {
        put32(info + 40, 0xF800);
        put32(info + 44, 0x07E0);
        put32(info + 48, 0x001F);
    }
    uint8_t* entry = p + headers;
    for (Colour c : palette) {
        entry[0] = colourBlue(c);
        entry[1] = colourGreen(c);
        entry[2] = colourRed(c);
        entry[3] = 0;
        entry += 4;
    }
    uint8_t* rows = p + offset;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(rows + std::size_t(picture.height() - 1 - y) * stride, picture.row(y), stride);
    return out;
}

} // namespace sift
