/*
 * Decides whether a picture's background is dark or light from a coarse grid of samples.
 * detectBackground replaces a 4- or 8-bit picture with its 24-bit conversion before
 * countBackground clips the registered size to the picture and classes each sample. Other depths
 * and empty pictures give zero counts.
 */
#include "imaging/background.h"

#include <algorithm>

namespace sift {

BackgroundCounts countBackground(const Picture& picture, int width, int height)
{
    BackgroundCounts counts;
    if (picture.empty())
        return counts;
    // The sampled rows and columns stop one short of the registered size; clipping to the
    // picture keeps a registered size larger than the picture from reading past the rows.
    const int rowEnd = std::min(height - 1, picture.height());
    if (picture.format() == PixelFormat::Bit24) {
        const int pixelEnd = std::min(width - 1, picture.width());
        for (int y = 0; y < rowEnd; y += 3) {
            const uint8_t* row = picture.row(y);
            for (int x = 0; x < pixelEnd; x += 3) {
                const uint8_t* p = row + 3 * std::size_t(x);
                // A plain average with truncation: samples 127, 128 and 129 give 384 / 3 = 128,
                // which counts as light.
                const int brightness = (int(p[0]) + int(p[1]) + int(p[2])) / 3;
                if (brightness < 128)
                    ++counts.dark;
                else
                    ++counts.light;
            }
        }
    } else if (picture.format() == PixelFormat::Bit1) {
        // Counted in bytes, not pixels: a registered width of 100 gives 99 / 8 = 12, and a
        // 100-pixel picture has 13 bytes, so bytes 0, 3, 6 and 9 are sampled.
        const int byteEnd = std::min((width - 1) / 8, (picture.width() + 7) / 8);
        for (int y = 0; y < rowEnd; y += 3) {
            const uint8_t* row = picture.row(y);
            for (int b = 0; b < byteEnd; b += 3) {
                if (row[b] & 0x80)
                    ++counts.light;
                else
                    ++counts.dark;
            }
        }
    }
    return counts;
}

BackgroundCounts detectBackground(Picture& picture, int width, int height)
{
    if (picture.format() == PixelFormat::Bit4 || picture.format() == PixelFormat::Bit8)
        picture = picture.toBit24();
    return countBackground(picture, width, height);
}

} // namespace sift
