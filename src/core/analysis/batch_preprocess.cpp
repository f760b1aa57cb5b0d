/*
 * Builds 256-entry channel tables for auto contrast and brightening and applies them in place to
 * 24-bit pictures, and smooths pixels from their neighbours in place. The picture overload of
 * autoContrastTable finds the extreme channel sums and passes them to the sum overload;
 * autoContrast and brighten then apply their tables through applyChannelTable.
 */
#include "analysis/batch_preprocess.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace sift {

void applyChannelTable(Picture& picture, const ChannelTable& table)
{
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* p = picture.row(y);
        for (int i = 0; i < 3 * picture.width(); ++i)
            p[i] = table[p[i]];
    }
}

std::optional<ChannelTable> autoContrastTable(const Picture& picture)
{
    const int w = picture.width(), h = picture.height();
    // The smallest and largest B + G + R: (B + G + R) div 3 is monotone in the sum.
    int lo = 3 * 255, hi = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = picture.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int sum = p[0] + p[1] + p[2];
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
    }
    return autoContrastTable(lo, hi);
}

std::optional<ChannelTable> autoContrastTable(int lowestSum, int highestSum)
{
    const int lo = lowestSum / 3;
    const int hi = highestSum / 3;
    // With lo = 0 and hi = 255 the table would be the identity; lo >= hi means a flat picture with
    // nothing to stretch.
    if ((lo == 0 && hi == 255) || lo >= hi)
        return std::nullopt;
    // round((v - lo) * 255 / (hi - lo)), halves to even, clamped to 0..255.
    ChannelTable table {};
    const int den = hi - lo;
    for (int v = 0; v < 256; ++v) {
        const int num = (v - lo) * 255;
        if (num <= 0) {
            table[std::size_t(v)] = 0;
            continue;
        }
        // Example with lo = 10, hi = 20, v = 15: num = 1275 and q = 127; twiceRest = 10 equals den
        // and q is odd, so q becomes 128.
        int q = num / den;
        const int twiceRest = 2 * (num % den);
        if (twiceRest > den || (twiceRest == den && (q & 1)))
            ++q;
        table[std::size_t(v)] = uint8_t(std::min(q, 255));
    }
    return table;
}

bool autoContrast(Picture& picture)
{
    const std::optional<ChannelTable> table = autoContrastTable(picture);
    if (!table)
        return false;
    applyChannelTable(picture, *table);
    return true;
}

ChannelTable brightenTable(int strength)
{
    ChannelTable table {};
    // Example with strength 100: v = 128 gives 128 + 100 = 228, and v = 200 gives 356, which is
    // clamped to 255.
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = uint8_t(std::min(255, v + (2 * strength * v) / 255));
    return table;
}

void brighten(Picture& picture, int strength)
{
    applyChannelTable(picture, brightenTable(strength));
}

void smooth(Picture& picture, int passes)
{
    const int w = picture.width(), h = picture.height();
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 1; y + 1 < h; ++y) {
            const uint8_t* above = picture.row(y - 1);
            uint8_t* row = picture.row(y);
            const uint8_t* below = picture.row(y + 1);
            for (int x = 1; x + 1 < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int i = 3 * x + c;
                    row[i] = uint8_t((above[i] + below[i] + row[i - 3] + row[i + 3]) / 4);
                }
        }
}

} // namespace sift
