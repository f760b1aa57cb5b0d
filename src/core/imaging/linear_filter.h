#pragma once

#include "imaging/adjust_outcome.h"
#include "imaging/picture.h"
#include "base/progress.h"

namespace sift {

/// Levels of the linear filter: the number of passes.
inline constexpr int kLinearFilterMinLevel = 1;
inline constexpr int kLinearFilterMaxLevel = 10;

/// One pass of the weighted-average filter over a 24-bit picture, in place: for every row
/// y = 0 .. H - 3 from the top and every x = 0 .. W - 3 from the left, each channel of pixel
/// (x + 1, y + 1) becomes
///   (P(x,y) + 2 P(x+1,y) + P(x+2,y) + 2 P(x,y+1) + 4 P(x+1,y+1) + 2 P(x+2,y+1)
///    + P(x,y+2) + 2 P(x+1,y+2) + P(x+2,y+2)) >> 4.
/// The row above and the pixel to the left already hold filtered values; the border rows and columns
/// never change. Returns false when progress asked to stop (after a row, reported as
/// rowsBefore + 1, rowsBefore + 2, ...).
bool linearFilterPass(Picture& picture, Progress& progress, long rowsBefore = 0);

/// The linear filter of the filter window: converts a non-24-bit picture to 24 bits (converted set),
/// then runs `passes` passes (1..10, clamped). Progress runs from 0 to (H - 2) passes, one step per row.
/// A picture narrower or lower than 3 pixels is left alone (TooSmall, not converted).
AdjustResult linearFilter(Picture& picture, int passes, Progress& progress);

} // namespace sift
