#pragma once

#include "imaging/adjust_outcome.h"
#include "imaging/picture.h"

#include <cstdint>

namespace sift {

/// 255 when x > 255; otherwise the nearest integer to x, halves to the even neighbour, when x >= 0;
/// otherwise 0 (NaN included).
uint8_t clampToByte(double x);

/// Brightness of a 24-bit pixel given as B, G, R: (B + G + R) div 3.
inline int pixelBrightness(const uint8_t* bgr)
{
    return (bgr[0] + bgr[1] + bgr[2]) / 3;
}

/// Inverts the picture in place. 4- and 8-bit pictures are converted to 24 bits first; then every
/// byte of every 24-bit pixel becomes 255 - value. In a 1-bit picture the bytes 0 .. (width - 1) div 8
/// of every row are complemented, the padding bits beyond the width in the last byte too.
/// 15-, 16- and 32-bit pictures are refused with NotColour and left alone (the caller must then not
/// flip the background choice either). Done means the caller flips the stored background choice.
AdjustResult invertPicture(Picture& picture);

/// Autocontrast: 4- and 8-bit pictures are converted to 24 bits, other depths but 24 are refused with
/// NotColour. min and max are the least and greatest brightness; unless they are already 0 and 255,
/// each channel value c becomes clampToByte((c - min) / (max - min) * 255), computed in double, so a
/// channel below min becomes 0 and one above max 255. A picture of a single brightness (max = min)
/// would divide by zero: its pixels are left as they are and the outcome is SingleBrightness.
AdjustResult autocontrast(Picture& picture);

/// Divisor of equalization for a channel with least value min and greatest value max.
enum class EqualizationDivisor : uint8_t {
    Range, ///< max - min: every channel is stretched to the full 0..255 (the default)
    Sum, ///< min + max: the channel is shifted down to 0 and scaled, never brightened
};

/// Equalization: depths as for autocontrast. For each channel (blue, green, red) its least value min
/// over the picture and its divisor D; every channel value c becomes clampToByte((c - min) / D * 255).
/// When a channel's divisor is 0 the picture's pixels are left as they are (outcome ZeroDivisor).
AdjustResult equalize(Picture& picture, EqualizationDivisor divisor = EqualizationDivisor::Range);

/// Background levelling of a 24-bit picture: m is the median of its brightness histogram; every pixel
/// whose brightness is below m gets blue = green = red = m. Other depths are refused with NotColour,
/// an empty picture gives EmptyPicture.
AdjustResult levelBackground(Picture& picture);

/// Converts a 4- or 8-bit picture to 24 bits in place; true when it did.
bool convertPalettedToBit24(Picture& picture);

} // namespace sift
