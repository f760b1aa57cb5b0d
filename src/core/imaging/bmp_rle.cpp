#include "imaging/bmp_rle.h"

#include "base/image_error.h"
#include "imaging/codec_messages.h"

#include <cstring>

namespace sift {

namespace {

void setNibble(uint8_t* row, int x, unsigned value)
{
    uint8_t& b = row[x >> 1];
    b = (x & 1) ? uint8_t((b & 0xF0) | value) : uint8_t((b & 0x0F) | (value << 4));
}

// Discards the pixels: used to check the data before allocating.
struct NoPixels {
    void run(int, int, unsigned, unsigned) { }
    void copy(int, int, const uint8_t*, unsigned) { }
};

// Writes the pixels into a picture; `line` counts encoded rows from the first stored one.
struct PicturePixels {
    Picture& picture;
    bool topDown;
    bool rle4;

    uint8_t* rowAt(int line) { return picture.row(topDown ? line : picture.height() - 1 - line); }
    void run(int line, int x, unsigned count, unsigned value)
    {
        uint8_t* row = rowAt(line);
        if (!rle4) {
            std::memset(row + x, int(value), count);
            return;
        }
        for (unsigned k = 0; k < count; ++k)
            setNibble(row, x + int(k), (k & 1) ? (value & 0x0F) : (value >> 4));
    }
    void copy(int line, int x, const uint8_t* src, unsigned count)
    {
        uint8_t* row = rowAt(line);
        if (!rle4) {
            std::memcpy(row + x, src, count);
            return;
        }
        for (unsigned k = 0; k < count; ++k)
            setNibble(row, x + int(k), (k & 1) ? (src[k >> 1] & 0x0F) : (src[k >> 1] >> 4));
    }
};

template <typename Pixels>
void walkRle(const uint8_t* data, std::size_t size, int width, int height, bool rle4, Pixels& pixels)
{
    int x = 0;
    int line = 0;
    std::size_t i = 0;
    for (;;) {
        if (i + 2 > size) {
            // Some writers end the data after the last row without an end-of-bitmap escape.
            if (line >= height)
                return;
            throw ImageError(codec::kTruncated);
        }
        const unsigned count = data[i];
        const unsigned value = data[i + 1];
        i += 2;
        if (count > 0) {
            // Encoded run: count pixels of one index (RLE4: two alternating indices).
            if (line >= height || unsigned(width - x) < count)
                throw ImageError(codec::kRleOutside);
            pixels.run(line, x, count, value);
            x += int(count);
            continue;
        }
        switch (value) {
        case 0: // end of line
            if (line >= height)
                return; // a spare end-of-line after the last row
            x = 0;
            ++line;
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta: right and towards the last stored row
            if (i + 2 > size)
                throw ImageError(codec::kTruncated);
            const int dx = data[i];
            const int dy = data[i + 1];
            i += 2;
            if (x + dx > width || line + dy > height)
                throw ImageError(codec::kRleOutside);
            x += dx;
            line += dy;
            break;
        }
        default: { // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            if (bytes > size - i)
                throw ImageError(codec::kTruncated);
            if (line >= height || unsigned(width - x) < value)
                throw ImageError(codec::kRleOutside);
            pixels.copy(line, x, data + i, value);
            x += int(value);
            i += bytes + (bytes & 1);
            if (i > size)
                i = size; // the pad byte of the very last run may be missing
            break;
        }
        }
    }
}

} // namespace

void checkBmpRle(const uint8_t* data, std::size_t size, int width, int height, bool rle4)
{
    NoPixels none;
    walkRle(data, size, width, height, rle4, none);
}

void decodeBmpRle(const uint8_t* data, std::size_t size, bool topDown, Picture& picture)
{
    const bool rle4 = picture.format() == PixelFormat::Bit4;
    PicturePixels pixels { picture, topDown, rle4 };
    walkRle(data, size, picture.width(), picture.height(), rle4, pixels);
}

} // namespace sift
