/*
 * Looks up glyphs and draws number text into a 24-bit picture. glyphFor maps each character to one
 * of the constant glyphs here, and numberBox sizes the text in whole cells. drawNumber paints that
 * box first unless transparent, then plots each set glyph bit through forEachGlyphPixel, clipping
 * point by point.
 */
#include "imaging/digit_font.h"

#include "imaging/draw.h"

#include <array>
#include <cstdint>

namespace sift {

namespace {

// Indexed by c - '0'; these constants have static storage, so glyphFor can return references to
// them.
constexpr std::array<Glyph, 10> kDigits = { {
    { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E }, // 0
    { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E }, // 1
    { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F }, // 2
    { 0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E }, // 3
    { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 }, // 4
    { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E }, // 5
    { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E }, // 6
    { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 }, // 7
    { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E }, // 8
    { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C }, // 9
} };
constexpr Glyph kMinus = { 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00 };
constexpr Glyph kPoint = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C };
constexpr Glyph kComma = { 0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08 };
// Unknown characters get this all-zero glyph, so they still take a cell's width but plot nothing.
constexpr Glyph kBlank = {};

} // namespace

const Glyph& glyphFor(char c)
{
    if (c >= '0' && c <= '9')
        return kDigits[std::size_t(c - '0')];
    switch (c) {
    case '-':
        return kMinus;
    case '.':
        return kPoint;
    case ',':
        return kComma;
    default:
        return kBlank;
    }
}

TextBox numberBox(std::string_view text)
{
    if (text.empty())
        return {};
    // Example: "12.5" gives a box 4 * 6 = 24 pixels wide and 9 high; the height does not depend on
    // the text.
    return { int(text.size()) * kDigitCellWidth, kDigitCellHeight };
}

void drawNumber(
    Picture& picture, int x, int y, std::string_view text, Colour colour, bool transparent, Colour background)
{
    const TextBox box = numberBox(text);
    // The box is painted through paintRun, which clips each row to the picture, so a box partly
    // outside the picture is painted only where it overlaps.
    if (!transparent)
        for (int row = 0; row < box.height; ++row)
            paintRun(picture, x, x + box.width - 1, y + row, background);
    const PixelBytes bytes = colourToPixelBytes(colour);
    const int w = picture.width();
    const int h = picture.height();
    // Each plotted point is tested against the picture size because forEachGlyphPixel clips
    // nothing.
    forEachGlyphPixel(x, y, text, [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < w && py < h)
            putPixel(picture, px, py, bytes);
    });
}

} // namespace sift
