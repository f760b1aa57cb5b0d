/*
 * Turns raw scanner frame bytes into pictures. A gray or RGB frame becomes a picture in one call
 * to pictureFromFrame. Separate Red, Green and Blue frames go through addChannelFrame, once per
 * frame on the same picture; the first call, on an empty picture, creates it at 24 bits. Both
 * check the format, count only whole lines and reduce 16-bit samples to bytes.
 */
#include "acquisition/scan_frames.h"

#include "base/image_error.h"

#include <cstring>

namespace sift::scan {

namespace {

// Keeps only the high byte of a 16-bit sample, so 0xABCD gives 0xAB; memcpy reads the host-order
// word without needing two-byte alignment. At depth 8 the index is a byte index.
uint8_t sample(const uint8_t* line, int index, int depth)
{
    if (depth == 16) {
        uint16_t word;
        std::memcpy(&word, line + 2 * index, 2);
        return uint8_t(word >> 8);
    }
    return line[index];
}

void checkFormat(const FrameFormat& format, int samplesPerPixel)
{
    if (format.pixelsPerLine <= 0 || format.bytesPerLine <= 0)
        throw ImageError("Сканер передал пустое изображение.");
    if (format.depth == 1 && (format.kind != FrameKind::Gray))
        throw ImageError("Сканер передал изображение в неизвестном формате.");
    if (format.depth != 1 && format.depth != 8 && format.depth != 16)
        throw ImageError("Сканер передал изображение в неизвестном формате.");
    // Bytes one line needs, which must fit in bytesPerLine: 10 pixels at 1 bit need (10 + 7) / 8 =
    // 2, and 100 RGB pixels at 16 bits need 100 * 3 * 2 = 600; long long keeps the product from
    // overflowing int.
    const long long needed = format.depth == 1
        ? (static_cast<long long>(format.pixelsPerLine) + 7) / 8
        : static_cast<long long>(format.pixelsPerLine) * samplesPerPixel * (format.depth / 8);
    if (needed > format.bytesPerLine)
        throw ImageError("Сканер передал изображение в неизвестном формате.");
}

// Position of the colour within a B,G,R pixel; Red falls to the default and gets 2.
int channelOffset(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Blue:
        return 0;
    case FrameKind::Green:
        return 1;
    default:
        return 2;
    }
}

} // namespace

int frameLines(const FrameFormat& format, std::size_t dataSize)
{
    return format.bytesPerLine > 0 ? int(dataSize / std::size_t(format.bytesPerLine)) : 0;
}

Picture pictureFromFrame(const FrameFormat& format, const std::vector<uint8_t>& data)
{
    const bool rgb = format.kind == FrameKind::Rgb;
    if (!rgb && format.kind != FrameKind::Gray)
        throw ImageError("Сканер передал изображение в неизвестном формате.");
    checkFormat(format, rgb ? 3 : 1);
    const int width = format.pixelsPerLine;
    const int height = frameLines(format, data.size());
    if (height <= 0)
        throw ImageError("Сканер передал пустое изображение.");

    if (format.depth == 1) {
        Picture picture(width, height, PixelFormat::Bit1);
        const int bytes = (width + 7) / 8;
        // Clears padding bits past the last pixel: width 10 leaves 2 bits in the last byte, (8 -
        // 2) % 8 = 6, and 0xFF << 6 cut to a byte is 0xC0; a width of whole bytes shifts by 0 and
        // keeps all eight.
        const uint8_t lastMask = uint8_t(0xFF << ((8 - width % 8) % 8));
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = data.data() + std::size_t(y) * std::size_t(format.bytesPerLine);
            uint8_t* out = picture.row(y);
            for (int i = 0; i < bytes; ++i)
                out[i] = uint8_t(~in[i]);
            out[bytes - 1] &= lastMask;
        }
        return picture;
    }
    Picture picture(width, height, rgb ? PixelFormat::Bit24 : PixelFormat::Bit8);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = data.data() + std::size_t(y) * std::size_t(format.bytesPerLine);
        uint8_t* out = picture.row(y);
        if (!rgb) {
            for (int x = 0; x < width; ++x)
                out[x] = sample(in, x, format.depth);
            continue;
        }
        // The device sends R,G,B while the picture stores B,G,R, so the first and third samples
        // swap.
        for (int x = 0; x < width; ++x) {
            out[3 * x] = sample(in, 3 * x + 2, format.depth);
            out[3 * x + 1] = sample(in, 3 * x + 1, format.depth);
            out[3 * x + 2] = sample(in, 3 * x, format.depth);
        }
    }
    return picture;
}

void addChannelFrame(Picture& picture, const FrameFormat& format, const std::vector<uint8_t>& data)
{
    if (format.kind == FrameKind::Gray || format.kind == FrameKind::Rgb || format.depth == 1)
        throw ImageError("Сканер передал изображение в неизвестном формате.");
    checkFormat(format, 1);
    const int width = format.pixelsPerLine;
    const int height = frameLines(format, data.size());
    if (height <= 0)
        throw ImageError("Сканер передал пустое изображение.");
    // The first frame fixes the size and format; a mismatching later frame is refused instead of
    // being written out of bounds.
    if (picture.empty())
        picture = Picture(width, height, PixelFormat::Bit24);
    else if (picture.width() != width || picture.height() != height || picture.format() != PixelFormat::Bit24)
        throw ImageError("Кадры сканера различаются по размеру.");
    const int channel = channelOffset(format.kind);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = data.data() + std::size_t(y) * std::size_t(format.bytesPerLine);
        uint8_t* out = picture.row(y);
        for (int x = 0; x < width; ++x)
            out[3 * x + channel] = sample(in, x, format.depth);
    }
}

Picture greyFromColour(const Picture& colour)
{
    Picture grey(colour.width(), colour.height(), PixelFormat::Bit8);
    for (int y = 0; y < colour.height(); ++y) {
        const uint8_t* in = colour.row(y);
        uint8_t* out = grey.row(y);
        // The bytes promote to int, so the sum, at most 765, cannot wrap before the division.
        for (int x = 0; x < colour.width(); ++x)
            out[x] = uint8_t((in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3);
    }
    grey.setDpi(colour.dpiX(), colour.dpiY());
    return grey;
}

} // namespace sift::scan
