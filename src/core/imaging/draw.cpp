/*
 * Paints flat colours into 24-bit pictures, three bytes per pixel. Each entry point converts the
 * Colour once with colourToPixelBytes and then writes through putPixel or straight into the row,
 * clipping to the picture. paintPixel clips per point, paintRun per row, and drawLine per point of
 * forEachLinePixel. fillPicture and makeWhitePicture build on paintRun, one row at a time.
 */
#include "imaging/draw.h"

#include "base/image_error.h"

#include <algorithm>
#include <cstring>

namespace sift {

void paintPixel(Picture& picture, int x, int y, Colour colour)
{
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return;
    putPixel(picture, x, y, colourToPixelBytes(colour));
}

void paintRun(Picture& picture, int x0, int x1, int y, Colour colour)
{
    if (y < 0 || y >= picture.height())
        return;
    // Example: x0 -5 and x1 3 on a picture 10 wide become 0 and 3; x0 12 gives x0 > x1, and
    // nothing is painted.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, picture.width() - 1);
    if (x0 > x1)
        return;
    const PixelBytes bytes = colourToPixelBytes(colour);
    uint8_t* p = picture.row(y) + 3 * std::size_t(x0);
    // When all three bytes are equal, a single memset covers 3 * n bytes; otherwise each pixel
    // gets its three bytes in turn.
    if (bytes[0] == bytes[1] && bytes[1] == bytes[2]) {
        std::memset(p, bytes[0], 3 * std::size_t(x1 - x0 + 1));
        return;
    }
    for (int x = x0; x <= x1; ++x, p += 3) {
        p[0] = bytes[0];
        p[1] = bytes[1];
        p[2] = bytes[2];
    }
}

void fillPicture(Picture& picture, Colour colour)
{
    // The depth check sits here because paintRun writes three bytes per pixel whatever the
    // picture's format.
    if (picture.format() != PixelFormat::Bit24)
        throw ImageError("Заливка цветом возможна только для 24-битного изображения.");
    for (int y = 0; y < picture.height(); ++y)
        paintRun(picture, 0, picture.width() - 1, y, colour);
}

Picture makeWhitePicture(int width, int height)
{
    Picture picture(width, height, PixelFormat::Bit24);
    fillPicture(picture, makeColour(255, 255, 255));
    return picture;
}

void drawLine(Picture& picture, int x0, int y0, int x1, int y1, Colour colour)
{
    const PixelBytes bytes = colourToPixelBytes(colour);
    const int w = picture.width();
    const int h = picture.height();
    forEachLinePixel(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            putPixel(picture, x, y, bytes);
    });
}

} // namespace sift
