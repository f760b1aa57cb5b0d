// decodePng through libpng, into 1, 8 or 24 bits. Alpha is dropped, 16-bit channels reduced.

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace sift {

namespace {

struct PngSource {
    const uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// libpng state; errors longjmp to png_jmpbuf, so the steps below keep plain locals only.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source {};
    bool truncated = false;
    PixelFormat format = PixelFormat::Custom;
    std::vector<Colour> palette;
    uint64_t rawBytes = 0; // the filtered rows before compression, filter bytes not counted

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void readData(png_structp png, png_bytep out, png_size_t length)
{
    auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
    PngSource& s = d->source;
    if (length > s.size - s.position) {
        d->truncated = true;
        png_error(png, "truncated");
    }
    std::memcpy(out, s.data + s.position, length);
    s.position += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

// Reads the headers and sets the transformations that give the picture's layout.
bool readHeader(Decoder& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &d, readData);
    png_set_user_limits(d.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(d.png, d.info);

    const int depth = png_get_bit_depth(d.png, d.info);
    const int type = png_get_color_type(d.png, d.info);
    const int channels = png_get_channels(d.png, d.info);
    d.rawBytes = (uint64_t(png_get_image_width(d.png, d.info)) * depth * channels + 7) / 8
        * png_get_image_height(d.png, d.info);
    if (depth == 16)
        png_set_strip_16(d.png);
    if (type & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(d.png);

    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(d.png, d.info, &entries, &count) & PNG_INFO_PLTE)
            for (int i = 0; i < count; ++i)
                d.palette.push_back(makeColour(entries[i].red, entries[i].green, entries[i].blue));
        d.format = depth == 1 ? PixelFormat::Bit1 : PixelFormat::Bit8;
        if (depth < 8 && depth > 1)
            png_set_packing(d.png);
    } else if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // 1-bit grey rows are already MSB-first bits with 0 = black; deeper greys become indices
        // into the default grey ramp.
        d.format = depth == 1 && type == PNG_COLOR_TYPE_GRAY ? PixelFormat::Bit1 : PixelFormat::Bit8;
        if (depth < 8 && depth > 1)
            png_set_expand_gray_1_2_4_to_8(d.png);
    } else {
        d.format = PixelFormat::Bit24;
        png_set_bgr(d.png);
    }
    return true;
}

// Lets libpng set up its row buffers. Called only after the size checks: the buffers are as wide
// as the header claims (2 GB for a 74-byte file claiming 2147483647 x 1).
bool startRows(Decoder& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    return true;
}

bool readRows(Decoder& d, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_image(d.png, rows);
    return true;
}

// The bytes of the IDAT chunks, the compressed rows, up to IEND or the end of the file (a chunk
// cut short counts what the file holds of it). Whatever follows IEND is not image data.
uint64_t compressedRowBytes(const uint8_t* data, std::size_t size)
{
    uint64_t total = 0;
    std::size_t at = 8;
    while (size - at >= 8) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8
            | uint32_t(data[at + 3]);
        const uint8_t* type = data + at + 4;
        const std::size_t body = at + 8;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0)
            total += std::min<uint64_t>(length, size - body);
        if (uint64_t(length) + 4 > size - body)
            break;
        at = body + length + 4;
    }
    return total;
}

// Reads the headers and checks the claimed size against the caps; throws ImageError.
void readCheckedHeader(Decoder& d, const uint8_t* data, std::size_t size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw ImageError(codec::kUnknownFormat);
    d.source = { data, size, 0 };
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (d.png)
        d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info)
        throw ImageError(codec::kTooLarge);
    if (!readHeader(d))
        throw ImageError(d.truncated ? codec::kTruncated : codec::kUnknownFormat);

    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        throw ImageError(codec::kBadSize);
    const std::size_t stride = rowStride(int(width), d.format);
    if (stride == 0 || stride > kMaxPictureBytes / height)
        throw ImageError(codec::kTooLarge);
    // libpng's own row (16-bit grey with alpha: 4 bytes a pixel) must fit the cap as well.
    if ((d.rawBytes + height - 1) / height > kMaxPictureBytes)
        throw ImageError(codec::kTooLarge);
    // Deflate packs at most 1032 bytes into one: compressed rows too few to hold the picture are
    // refused before libpng or the picture allocate anything. Counted in the IDAT chunks, not the
    // file, which may be padded with anything after IEND.
    if (d.rawBytes > compressedRowBytes(data, size) * 1032 + 1032)
        throw ImageError(codec::kDataTooSmall);
    checkPicturePixels(width, height);
}

} // namespace

PictureSummary readPngSummary(const uint8_t* data, std::size_t size)
{
    Decoder d;
    readCheckedHeader(d, data, size);
    PictureSummary out;
    out.width = int(png_get_image_width(d.png, d.info));
    out.height = int(png_get_image_height(d.png, d.info));
    out.format = d.format;
    if (d.format != PixelFormat::Bit24)
        out.paletteSize = !d.palette.empty() ? d.palette.size() : std::size_t(1) << bitsPerPixel(d.format);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(d.png, d.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        out.dpiX = int(std::lround(resX * 0.0254));
        out.dpiY = int(std::lround(resY * 0.0254));
    }
    return out;
}

Picture decodePng(const uint8_t* data, std::size_t size)
{
    Decoder d;
    readCheckedHeader(d, data, size);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    const std::size_t stride = rowStride(int(width), d.format);
    if (!startRows(d))
        throw ImageError(d.truncated ? codec::kTruncated : codec::kPngDamaged);
    if (png_get_rowbytes(d.png, d.info) > stride)
        throw ImageError(codec::kUnknownFormat); // transformations gave an unexpected layout

    Picture picture(int(width), int(height), d.format);
    if (!d.palette.empty())
        picture.setPalette(d.palette);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(d.png, d.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER)
        picture.setDpi(int(std::lround(resX * 0.0254)), int(std::lround(resY * 0.0254)));

    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = picture.row(int(y));
    if (!readRows(d, rows.data()))
        throw ImageError(d.truncated ? codec::kTruncated : codec::kPngDamaged);

    if (d.format == PixelFormat::Bit1 && width % 8 != 0) {
        // Clear the bits past the width so that equal pictures compare equal.
        const uint8_t mask = uint8_t(0xFF << (8 - width % 8));
        for (png_uint_32 y = 0; y < height; ++y)
            picture.row(int(y))[width / 8] &= mask;
    }
    // Palette indices past the PLTE entries are refused, as for BMP.
    const std::size_t entries = picture.palette().size();
    if (!d.palette.empty() && entries < (std::size_t(1) << picture.bitsPerPixel())) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (std::size_t(picture.indexAt(x, y)) >= entries)
                    throw ImageError(codec::kPaletteIndex);
    }
    return picture;
}

} // namespace sift
