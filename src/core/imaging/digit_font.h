#pragma once

#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sift {

/// The bitmap font in which the analyses write particle numbers. Every character cell is
/// kDigitCellWidth x kDigitCellHeight pixels: one blank row, a 5 x 7 glyph, one blank row, and a
/// blank column on the right of the glyph. The font knows the digits, '-', '.' and ','; any other
/// character is drawn as a blank cell.
constexpr int kDigitCellWidth = 6;
constexpr int kDigitCellHeight = 9;

/// Rows and columns of a glyph inside its cell (the glyph starts one row below the cell's top).
constexpr int kGlyphRows = 7;
constexpr int kGlyphColumns = 5;

/// One glyph: a byte per row, the leftmost pixel in bit 4.
using Glyph = std::array<uint8_t, kGlyphRows>;

/// The glyph of a character; a blank glyph for characters the font does not know.
const Glyph& glyphFor(char c);

/// Calls plot(x, y) for every pixel of the glyphs of text with the top-left corner of its box at
/// (left, top), character by character and row by row. Nothing is clipped.
template <typename Plot> void forEachGlyphPixel(int left, int top, std::string_view text, Plot&& plot)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphFor(text[i]);
        const int x0 = left + int(i) * kDigitCellWidth;
        for (int row = 0; row < kGlyphRows; ++row)
            for (int col = 0; col < kGlyphColumns; ++col)
                if ((glyph[std::size_t(row)] >> (kGlyphColumns - 1 - col)) & 1)
                    plot(x0 + col, top + 1 + row);
    }
}

/// Width and height in pixels of the box that drawNumber covers for text.
struct TextBox {
    int width = 0;
    int height = 0;
};

/// The box of text: one cell per character; an empty text has an empty box.
TextBox numberBox(std::string_view text);

/// Writes text with the top-left corner of its box at (x, y) into a 24-bit picture, the glyph pixels
/// in colour. Unless transparent is set, the whole box is first painted in background. Pixels that
/// fall outside the picture are skipped.
void drawNumber(Picture& picture, int x, int y, std::string_view text, Colour colour, bool transparent,
    Colour background = makeColour(255, 255, 255));

} // namespace sift
