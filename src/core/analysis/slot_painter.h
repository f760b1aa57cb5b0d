#pragma once

#include "imaging/draw_indexed.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sift {

/// Fast drawing into an IndexedCanvas for the analyses' measurement pass, giving the same pixels as the
/// canvas's own put, line and number. The canvas's rows are addressed from one base pointer and stride
/// instead of a call per pixel, and a number whose box lies well inside the canvas is written a glyph
/// row at a time. The canvas must outlive the painter and keep its size.
class SlotPainter {
public:
    /// A painter over canvas.
    explicit SlotPainter(IndexedCanvas& canvas);

    /// Sets pixel (x, y), which must lie inside the canvas, to slot.
    void put(int x, int y, uint8_t slot) { m_base[std::size_t(y) * m_stride + std::size_t(x)] = slot; }

    /// IndexedCanvas::line.
    void line(int x0, int y0, int x1, int y1, uint8_t slot);

    /// IndexedCanvas::number.
    void number(int x, int y, std::string_view text, uint8_t slot, bool transparent, uint8_t background);

private:
    IndexedCanvas& m_canvas;
    uint8_t* m_base = nullptr; // row 0
    std::size_t m_stride = 0; // bytes from one row to the next
    int m_width = 0;
    int m_height = 0;
};

} // namespace sift
