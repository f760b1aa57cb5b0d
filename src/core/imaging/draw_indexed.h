#pragma once

#include "imaging/picture.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sift {

/// An 8-bit picture drawn with a few flat colours, one palette slot per colour. Drawing a slot costs a
/// byte where a 24-bit picture costs three, and finish() gives exactly the picture that drawing the
/// same colours into a 24-bit picture and converting it with Picture::toBit8 would give.
class IndexedCanvas {
public:
    /// A width x height canvas whose every pixel has colour background (slot 0). Throws ImageError for
    /// an impossible size and std::bad_alloc when there is no memory.
    IndexedCanvas(int width, int height, Colour background);

    /// Size in pixels.
    int width() const { return m_picture.width(); }
    int height() const { return m_picture.height(); }

    /// The slot of colour; a colour not seen before gets the next slot (at most 256 colours).
    uint8_t slot(Colour colour);

    /// Slots of row y, one byte per pixel. No bounds check.
    uint8_t* row(int y) { return m_picture.row(y); }
    /// Sets pixel (x, y) to slot. No bounds check.
    void put(int x, int y, uint8_t slot) { m_picture.row(y)[x] = slot; }

    /// The line of drawLine in slot; pixels outside are skipped.
    void line(int x0, int y0, int x1, int y1, uint8_t slot);
    /// The text of drawNumber in slot, on a box of slot background unless transparent; clipped.
    void number(int x, int y, std::string_view text, uint8_t slot, bool transparent, uint8_t background);

    /// The finished picture: the colours present, in the order in which they first appear in raster
    /// order, make the palette. The canvas is left empty.
    Picture finish();

private:
    Picture m_picture; // 8 bits; pixel values are slots
    std::vector<Colour> m_colours; // colour of each slot
};

} // namespace sift
