#include "analysis/slot_painter.h"

#include "imaging/digit_font.h"
#include "imaging/draw.h"

#include <array>
#include <cstring>

namespace sift {

namespace {

// For every 5-bit glyph row the eight canvas bytes it covers, 0xFF where the glyph has a pixel: a row is
// then blended into the canvas with one 8-byte load and store.
struct GlyphRowMasks {
    std::array<uint64_t, 1 << kGlyphColumns> mask {};
    GlyphRowMasks()
    {
        for (unsigned bits = 0; bits < mask.size(); ++bits) {
            uint8_t bytes[8] = {};
            for (int col = 0; col < kGlyphColumns; ++col)
                if ((bits >> (kGlyphColumns - 1 - col)) & 1)
                    bytes[col] = 0xFF;
            std::memcpy(&mask[bits], bytes, 8);
        }
    }
};

const GlyphRowMasks& glyphRowMasks()
{
    static const GlyphRowMasks masks;
    return masks;
}

} // namespace

SlotPainter::SlotPainter(IndexedCanvas& canvas)
    : m_canvas(canvas)
    , m_width(canvas.width())
    , m_height(canvas.height())
{
    if (m_width > 0 && m_height > 0) {
        m_base = canvas.row(0);
        // Rows are evenly spaced in the canvas's picture.
        m_stride = m_height > 1 ? std::size_t(canvas.row(1) - m_base) : 0;
    }
}

void SlotPainter::line(int x0, int y0, int x1, int y1, uint8_t slot)
{
    forEachLinePixel(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            put(x, y, slot);
    });
}

void SlotPainter::number(int x, int y, std::string_view text, uint8_t slot, bool transparent, uint8_t background)
{
    const TextBox box = numberBox(text);
    // The 8-byte glyph row of the last character reaches two columns past the box; anything near an
    // edge goes the canvas's own, clipping way.
    if (x < 0 || y < 0 || y + box.height > m_height || x + box.width + 2 > m_width) {
        m_canvas.number(x, y, text, slot, transparent, background);
        return;
    }
    if (!transparent)
        for (int row = 0; row < box.height; ++row)
            std::memset(m_base + std::size_t(y + row) * m_stride + std::size_t(x), background, std::size_t(box.width));
    uint64_t slots;
    std::memset(&slots, slot, 8);
    const auto& masks = glyphRowMasks().mask;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphFor(text[i]);
        uint8_t* cell = m_base + std::size_t(y + 1) * m_stride + std::size_t(x) + i * kDigitCellWidth;
        for (int row = 0; row < kGlyphRows; ++row, cell += m_stride) {
            const uint64_t mask = masks[glyph[std::size_t(row)] & ((1u << kGlyphColumns) - 1)];
            uint64_t pixels;
            std::memcpy(&pixels, cell, 8);
            pixels = (pixels & ~mask) | (slots & mask);
            std::memcpy(cell, &pixels, 8);
        }
    }
}

} // namespace sift
