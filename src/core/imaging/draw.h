#pragma once

#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace sift {

/// Writes bytes into pixel (x, y) of a 24-bit picture. No bounds check: the caller keeps (x, y) inside.
inline void putPixel(Picture& picture, int x, int y, PixelBytes bytes)
{
    uint8_t* p = picture.row(y) + 3 * std::size_t(x);
    p[0] = bytes[0];
    p[1] = bytes[1];
    p[2] = bytes[2];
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

/// Calls plot(x, y) for every pixel of the one-pixel line from (x0, y0) to (x1, y1), both end points
/// included, in the order of Bresenham's stepping. Nothing is clipped.
template <typename Plot> void forEachLinePixel(int x0, int y0, int x1, int y1, Plot&& plot)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

/// Draws a one-pixel line from (x0, y0) to (x1, y1), both end points included, into a 24-bit picture
/// (forEachLinePixel; pixels outside the picture are skipped).
void drawLine(Picture& picture, int x0, int y0, int x1, int y1, Colour colour);

} // namespace sift
