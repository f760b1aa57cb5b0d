#pragma once

#include <array>
#include <cstdint>

namespace sift {

/// A 32-bit colour value with red in the lowest byte, then green, then blue; the top byte is 0.
using Colour = uint32_t;

constexpr Colour makeColour(uint8_t r, uint8_t g, uint8_t b)
{
    return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}
constexpr uint8_t colourRed(Colour c)
{
    return uint8_t(c & 0xFF);
}
constexpr uint8_t colourGreen(Colour c)
{
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t colourBlue(Colour c)
{
    return uint8_t((c >> 16) & 0xFF);
}

/// The three bytes in which a 24-bit row stores one colour: blue, green, red.
using PixelBytes = std::array<uint8_t, 3>;

/// The bytes of a 24-bit row for a colour: blue, green, red.
constexpr PixelBytes colourToPixelBytes(Colour colour)
{
    return { colourBlue(colour), colourGreen(colour), colourRed(colour) };
}

} // namespace sift
