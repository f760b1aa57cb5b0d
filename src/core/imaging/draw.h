#pragma once

#include "imaging/picture.h"

#include <cstdint>

namespace sift {

/// The three bytes in which a 24-bit row stores one colour, in row order.
struct PixelBytes {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;

    bool operator==(const PixelBytes&) const = default;
};

/// The bytes a 24-bit row holds for colour: (colour >> 16) & 255, (colour >> 8) & 255, colour & 255,
/// that is blue, green, red.
constexpr PixelBytes colourToPixelBytes(Colour colour)
{
    return { uint8_t((colour >> 16) & 255), uint8_t((colour >> 8) & 255), uint8_t(colour & 255) };
}

/// Writes bytes into pixel (x, y) of a 24-bit picture. No bounds check: the caller keeps (x, y) inside.
inline void putPixel(Picture& picture, int x, int y, PixelBytes bytes)
{
    uint8_t* p = picture.row(y) + 3 * std::size_t(x);
    p[0] = bytes.blue;
    p[1] = bytes.green;
    p[2] = bytes.red;
}

/// Paints pixel (x, y) of a 24-bit picture; a point outside the picture is ignored.
void paintPixel(Picture& picture, int x, int y, Colour colour);

/// Paints pixels x0 .. x1 (both included) of row y of a 24-bit picture; the run is clipped to the picture.
void paintRun(Picture& picture, int x0, int x1, int y, Colour colour);

/// Sets every pixel of a 24-bit picture to colour; the row padding is left as it is.
void fillPicture(Picture& picture, Colour colour);

/// Makes a white 24-bit picture of width x height pixels; throws ImageError or std::bad_alloc
/// when it cannot be created.
Picture makeWhitePicture(int width, int height);

/// Draws a one-pixel line from (x0, y0) to (x1, y1), both end points included, into a 24-bit picture
/// (Bresenham's stepping; pixels outside the picture are skipped).
void drawLine(Picture& picture, int x0, int y0, int x1, int y1, Colour colour);

} // namespace sift
