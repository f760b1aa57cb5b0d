#pragma once

#include "imaging/picture.h"

#include <string_view>

namespace sift {

/// The bitmap font in which the analyses write particle numbers. Every character cell is
/// kDigitCellWidth x kDigitCellHeight pixels: one blank row, a 5 x 7 glyph, one blank row, and a
/// blank column on the right of the glyph. The font knows the digits, '-', '.' and ','; any other
/// character is drawn as a blank cell.
constexpr int kDigitCellWidth = 6;
constexpr int kDigitCellHeight = 9;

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
