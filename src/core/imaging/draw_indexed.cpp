/*
 * IndexedCanvas draws into an 8-bit picture whose pixel values are indices into m_colours, a list
 * of distinct colours that slot grows on demand. Callers get a slot for each colour, draw with
 * line, number or put, and end with finish. finish builds the palette from the slots actually
 * used, renumbers the pixels so that palette order follows first appearance in raster order, and
 * hands the picture out, leaving the canvas empty.
 */
#include "imaging/draw_indexed.h"

#include "base/image_error.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sift {

IndexedCanvas::IndexedCanvas(int width, int height, Colour background)
    : m_picture(width, height, PixelFormat::Bit8) // all 0: the background's slot
    , m_colours { background }
{
}

uint8_t IndexedCanvas::slot(Colour colour)
{
    // Linear search over at most 256 colours; a repeated colour gets its existing slot back, so a
    // colour never takes a second slot.
    const auto it = std::find(m_colours.begin(), m_colours.end(), colour);
    if (it != m_colours.end())
        return uint8_t(it - m_colours.begin());
    if (m_colours.size() == 256)
        throw ImageError("Слишком много цветов для 8-битного изображения.");
    m_colours.push_back(colour);
    return uint8_t(m_colours.size() - 1);
}

void IndexedCanvas::line(int x0, int y0, int x1, int y1, uint8_t slot)
{
    const int w = width();
    const int h = height();
    forEachLinePixel(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            put(x, y, slot);
    });
}

void IndexedCanvas::number(int x, int y, std::string_view text, uint8_t slot, bool transparent, uint8_t background)
{
    const int w = width();
    const int h = height();
    if (!transparent) {
        const TextBox box = numberBox(text);
        const int left = std::max(x, 0);
        // right is exclusive. Example: x 8 with a 12-wide box on a canvas 15 wide gives right =
        // min(20, 15) = 15, so memset fills columns 8 to 14.
        const int right = std::min(x + box.width, w);
        for (int py = std::max(y, 0); py < std::min(y + box.height, h); ++py)
            if (left < right)
                std::memset(row(py) + left, background, std::size_t(right - left));
    }
    forEachGlyphPixel(x, y, text, [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < w && py < h)
            put(px, py, slot);
    });
}

Picture IndexedCanvas::finish()
{
    const int w = width();
    const int h = height();
    // The order in which the slots first appear; the scan stops once every slot has been seen.
    std::array<int, 256> rank;
    rank.fill(-1);
    std::vector<Colour> palette;
    for (int y = 0; y < h && palette.size() < m_colours.size(); ++y) {
        const uint8_t* p = row(y);
        for (int x = 0; x < w; ++x)
            if (rank[p[x]] < 0) {
                rank[p[x]] = int(palette.size());
                palette.push_back(m_colours[p[x]]);
            }
    }
    bool identity = true;
    // identity holds when every slot that appears keeps its own number, for example slots 0 and 1
    // first met in that order; then the remap pass is skipped.
    for (std::size_t s = 0; s < m_colours.size(); ++s)
        if (rank[s] >= 0 && rank[s] != int(s))
            identity = false;
    if (!identity) {
        // Example: white in slot 0, red in 1 and blue in 2, with blue met first and then white.
        // The ranks are 2 → 0 and 0 → 1, and red is unseen. The map sends 2 to 0 and 0 to 1, and
        // it sends unseen slots to 0, but those occur in no pixel.
        std::array<uint8_t, 256> map {};
        for (std::size_t s = 0; s < 256; ++s)
            map[s] = uint8_t(std::max(rank[s], 0));
        for (int y = 0; y < h; ++y) {
            uint8_t* p = row(y);
            for (int x = 0; x < w; ++x)
                p[x] = map[p[x]];
        }
    }
    // A canvas with no pixels yields no palette entries, so one entry is added to keep the palette
    // from being empty.
    if (palette.empty())
        palette.push_back(0);
    Picture out = std::move(m_picture);
    out.setPalette(std::move(palette));
    // The moved-from picture is reset explicitly so that the canvas is left in a defined empty
    // state.
    m_picture = Picture();
    m_colours.clear();
    return out;
}

} // namespace sift
