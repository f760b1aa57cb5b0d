#pragma once

// Preprocessing of a colour picture before a grain or groats batch (and the album): auto contrast,
// brightening and smoothing, each in place on a 24-bit picture. Rounding is to the nearest integer,
// halves to even.

#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sift {

/// What a preprocessing step without neighbours does to a channel value, v -> table[v].
using ChannelTable = std::array<uint8_t, 256>;

/// Every channel value v of the picture becomes table[v].
void applyChannelTable(Picture& picture, const ChannelTable& table);

/// Stretches the brightness: with m = (B + G + R) div 3 per pixel, lo and hi the smallest and largest
/// m, every channel value v becomes round((v − lo) × 255 / (hi − lo)) clamped to 0..255. A picture
/// with lo = 0 and hi = 255 is left as it is, and so is one whose pixels all have the same m (lo = hi:
/// there is nothing to stretch). Returns true when the picture was changed.
bool autoContrast(Picture& picture);
/// The table autoContrast applies to every channel value, or nothing when it leaves the picture as
/// it is.
std::optional<ChannelTable> autoContrastTable(const Picture& picture);
/// The same from the smallest and largest B + G + R of a picture's pixels.
std::optional<ChannelTable> autoContrastTable(int lowestSum, int highestSum);

/// Brightening of strength L (1..100): v becomes v + (2 × L × v) div 255, clamped to 255.
void brighten(Picture& picture, int strength);
/// The table brighten applies.
ChannelTable brightenTable(int strength);

/// passes in-place smoothing passes: rows 1 … H − 2 from the top and, in each, columns 1 … W − 2
/// from the left, every channel replaced by (above + below + left + right) div 4, where above and
/// left are already smoothed in this pass. The outermost rows and columns keep their values.
void smooth(Picture& picture, int passes);

} // namespace sift
