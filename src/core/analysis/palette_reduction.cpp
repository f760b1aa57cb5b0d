/*
 * Converts a 24-bit picture to 8 bits by giving each pixel the index of its colour in a palette
 * built in order of first appearance; other formats, or more than 256 colours, go to
 * Picture::toBit8 instead.
 */
#include "analysis/palette_reduction.h"

#include <cstdint>
#include <vector>

namespace sift {

Picture reduceToPalette(const Picture& picture)
{
    if (picture.format() != PixelFormat::Bit24)
        return picture.toBit8();
    const int w = picture.width();
    const int h = picture.height();
    Picture out(w, h, PixelFormat::Bit8);
    out.setDpi(picture.dpiX(), picture.dpiY());
    std::vector<Colour> palette;
    palette.reserve(256);
    Colour last = 0xFFFFFFFFu; // no colour has a top byte
    uint8_t lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.row(y);
        uint8_t* dst = out.row(y);
        for (int x = 0; x < w; ++x, src += 3) {
            // Packs the pixel's three bytes into one value, with src[0] as the highest byte.
            const Colour c = Colour(src[2]) | (Colour(src[1]) << 8) | (Colour(src[0]) << 16);
            // A run of one colour reuses the last index and skips the linear palette search.
            if (c != last) {
                std::size_t i = 0;
                while (i < palette.size() && palette[i] != c)
                    ++i;
                if (i == palette.size()) {
                    if (palette.size() == 256)
                        return picture.toBit8(); // more colours than an exact palette holds
                    palette.push_back(c);
                }
                last = c;
                lastIndex = uint8_t(i);
            }
            dst[x] = lastIndex;
        }
    }
    // A picture with no pixels finds no colours; one entry 0 keeps the palette from being empty.
    if (palette.empty())
        palette.push_back(0);
    out.setPalette(std::move(palette));
    return out;
}

} // namespace sift
