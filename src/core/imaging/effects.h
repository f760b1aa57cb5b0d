#pragma once

#include "imaging/adjust_outcome.h"
#include "imaging/picture.h"
#include "base/progress.h"

#include <cstdint>

namespace sift {

/// The six effects of the adjustment window, numbered as its groups.
enum class Effect : uint8_t {
    Contrast = 1,
    Brightness = 2,
    Saturation = 3,
    Illumination = 4,
    Smoothing = 5,
    PartialInversion = 6,
};

/// Range of an effect's value: -100..100 for the first four, 0..100 for smoothing, 0..255 for
/// partial inversion.
int effectMinimum(Effect effect);
int effectMaximum(Effect effect);

/// The per-channel formulas, v a channel value 0..255, p the effect's value. Every division is a
/// whole-number division truncating toward zero and every result is clamped to 0..255; p = 0 counts
/// as positive (and leaves every value as it is).
///   contrast:     a = 3p (p >= 0) or 2p (p < 0); t = (|127 - v| a) / 255; v + t when v > 127, else v - t
///   brightness:   v + ((255 - v) 2p) / 255 (p >= 0);  v - (v 2|p|) / 255 (p < 0)
///   illumination: v + (v 2p) / 255 (p >= 0);          v - ((255 - v) 2|p|) / 255 (p < 0)
///   saturation:   m = (b + g + r) / 3 of the pixel; a = 255 + (255p) / 100 (p >= 0) or
///                 255 - (255|p|) / 100 (p < 0); m + ((v - m) a) / 255
uint8_t contrastValue(int v, int p);
uint8_t brightnessValue(int v, int p);
uint8_t illuminationValue(int v, int p);
uint8_t saturationValue(int v, int mean, int p);

/// One smoothing pass over a 24-bit picture, in place: for rows y = 1 .. H - 2 from the top and,
/// within a row, x = 1 .. W - 2 from the left, each channel becomes (up + down + left + right) >> 2
/// of its four neighbours, the pixel itself not included. The upper and left neighbours already
/// hold smoothed values; the border rows and columns do not change.
void smoothingPass(Picture& picture);

/// Applies effect with value p to every pixel of a 24-bit picture, in place. Partial inversion turns
/// every pixel with (b + g + r) / 3 >= 255 - p into its complement (each channel 255 - v). Smoothing
/// runs p passes, reporting progress 0..p after each pass and stopping (Cancelled) when step() says
/// so. Other depths give NotColour, an empty picture EmptyPicture; p outside the effect's range is
/// clamped into it.
AdjustResult applyEffect(Picture& picture, Effect effect, int p, Progress& progress);

} // namespace sift
