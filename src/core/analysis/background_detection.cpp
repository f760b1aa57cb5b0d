/*
 * Guesses whether a picture's background is black by sampling a coarse grid and letting the dark
 * samples vote against the light ones.
 */
#include "analysis/background_detection.h"

namespace sift {

bool detectBackgroundIsBlack(const Picture& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    long dark = 0;
    long light = 0;
    switch (picture.format()) {
    case PixelFormat::Bit1:
        for (int y = 0; y < h - 1; y += 3) {
            const uint8_t* row = picture.row(y);
            // In a 1-bit row, bit 0x80 of a byte is its leftmost pixel, and a set bit counts as
            // light.
            for (int b = 0; b < (w - 1) / 8; b += 3)
                ++((row[b] & 0x80) ? light : dark);
        }
        break;
    case PixelFormat::Bit4:
    case PixelFormat::Bit8:
    case PixelFormat::Bit24:
        for (int y = 0; y < h - 1; y += 3)
            for (int x = 0; x < w - 1; x += 3) {
                const Colour c = picture.colourAt(x, y);
                const int brightness = (int(colourBlue(c)) + colourGreen(c) + colourRed(c)) / 3;
                ++(brightness < 128 ? dark : light);
            }
        break;
    default:
        break;
    }
    // A picture with no samples, such as one whose height is 1, ties at zero and gives false.
    return dark > light;
}

} // namespace sift
