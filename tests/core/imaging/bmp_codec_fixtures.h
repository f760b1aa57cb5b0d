#pragma once

// Builds BMP files byte by byte for the codec tests, so that every header variant and every
// damage can be written down next to the test that needs it.

#include "imaging/picture.h"

#include <cstdint>
#include <vector>

namespace sift::testing {

struct BmpLayout {
    uint32_t infoSize = 40; // 12 (core), 40, 52, 56, 64 (OS/2 2.x), 108 (V4), 124 (V5)
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks; // after a 40-byte header, else inside the header
    std::vector<Colour> palette;
    int64_t coloursUsed = -1; // -1: the palette's size
    int32_t pelsPerMetreX = 0;
    int32_t pelsPerMetreY = 0;
    int64_t offBits = -1; // -1: right after the palette
    std::vector<uint8_t> pixels; // as stored in the file
};

inline void put16(std::vector<uint8_t>& out, std::size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

inline void put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> buildBmp(const BmpLayout& s)
{
    const bool core = s.infoSize == 12;
    const std::size_t maskBytes = s.infoSize == 40 ? s.masks.size() * 4 : 0;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t paletteAt = 14 + s.infoSize + maskBytes;
    const std::size_t pixelsAt = paletteAt + s.palette.size() * entry;
    std::vector<uint8_t> out(pixelsAt);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 10, uint32_t(s.offBits >= 0 ? s.offBits : int64_t(pixelsAt)));
    put32(out, 14, s.infoSize);
    if (core) {
        put16(out, 18, uint32_t(s.width));
        put16(out, 20, uint32_t(s.height));
        put16(out, 22, 1);
        put16(out, 24, s.bits);
    } else {
        put32(out, 18, uint32_t(s.width));
        put32(out, 22, uint32_t(s.height));
        put16(out, 26, 1);
        put16(out, 28, s.bits);
        if (s.infoSize >= 40) {
            put32(out, 30, s.compression);
            put32(out, 38, uint32_t(s.pelsPerMetreX));
            put32(out, 42, uint32_t(s.pelsPerMetreY));
            put32(out, 46, uint32_t(s.coloursUsed >= 0 ? s.coloursUsed : int64_t(s.palette.size())));
        }
        for (std::size_t i = 0; i < s.masks.size(); ++i)
            put32(out, 54 + 4 * i, s.masks[i]);
    }
    for (std::size_t i = 0; i < s.palette.size(); ++i) {
        out[paletteAt + i * entry] = colourBlue(s.palette[i]);
        out[paletteAt + i * entry + 1] = colourGreen(s.palette[i]);
        out[paletteAt + i * entry + 2] = colourRed(s.palette[i]);
    }
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    put32(out, 2, uint32_t(out.size()));
    return out;
}

/// n grey entries 0, 255/(n-1), ..., 255.
inline std::vector<Colour> greyPalette(int n)
{
    std::vector<Colour> p;
    for (int i = 0; i < n; ++i) {
        const auto v = uint8_t(n > 1 ? i * 255 / (n - 1) : 0);
        p.push_back(makeColour(v, v, v));
    }
    return p;
}

} // namespace sift::testing
