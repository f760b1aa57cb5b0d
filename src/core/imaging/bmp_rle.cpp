#include "imaging/bmp_rle.h"

#include "imaging/codec_messages.h"
#include "imaging/image_error.h"

#include <cstring>

namespace sift {

namespace {

void setNibble(uint8_t* row, int x, unsigned value)
{
    uint8_t& b = row[x >> 1];
    b = (x & 1) ? uint8_t((b & 0xF0) | value) : uint8_t((b & 0x0F) | (value << 4));
}

} // namespace

void decodeBmpRle(const uint8_t* data, std::size_t size, bool topDown, Picture& picture)
{
    const bool rle4 = picture.format() == PixelFormat::Bit4;
    const int width = picture.width();
    const int height = picture.height();
    auto rowAt = [&](int line) { return picture.row(topDown ? line : height - 1 - line); };

    int x = 0;
    int line = 0; // encoded row, 0 = first stored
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
            uint8_t* row = rowAt(line);
            if (rle4) {
                for (unsigned k = 0; k < count; ++k)
                    setNibble(row, x + int(k), (k & 1) ? (value & 0x0F) : (value >> 4));
            } else {
                std::memset(row + x, int(value), count);
            }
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
        case 2: { // delta: move right and up (down the stored order)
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
            uint8_t* row = rowAt(line);
            const uint8_t* src = data + i;
            if (rle4) {
                for (unsigned k = 0; k < value; ++k)
                    setNibble(row, x + int(k), (k & 1) ? (src[k >> 1] & 0x0F) : (src[k >> 1] >> 4));
            } else {
                std::memcpy(row + x, src, value);
            }
            x += int(value);
            i += bytes + (bytes & 1);
            if (i > size)
                i = size; // the pad byte of the very last run may be missing
            break;
        }
        }
    }
}

} // namespace sift
