#pragma once

#include "analysis/contour_result.h"
#include "base/display_values.h"
#include "base/progress.h"
#include "imaging/picture.h"

namespace sift {

/// Parameters of contour extraction on a colour picture.
struct Kontur24BitParams {
    static constexpr int kMinLevel = 0;
    static constexpr int kMaxLevel = 255;
    static constexpr int kDefaultLevel = 45;
    static constexpr int kMinFilter = 0;
    static constexpr int kMaxFilter = 1000;
    static constexpr int kDefaultFilter = 20;
    /// Recognition level T: on a black background pixels brighter than T are particles, on a white one
    /// pixels darker than 255 - T.
    int level = kDefaultLevel;
    /// Perimeter filter F.
    int filter = kDefaultFilter;
};

/// Contours on a colour picture (other depths than 24 bits are converted first). The map takes the
/// particles by brightness (column W - 1 is not read); the tracer steps only on cells equal to 1; the
/// frame lines are x = 1, x = W - 2, y = 1, y = H - 2. Contour cells are cleared at once; when N >= F,
/// from every contour point but the last a run goes right and then one goes left over cells equal to 1,
/// clearing them and, unless the particle touches the frame, copying the source colours into the
/// numbers picture (holes stay white). A particle kept with at least two points gets its number at P0
/// right away; after the scan every kept contour is painted in the line colour. The numbers picture
/// stays at 24 bits. progress goes from 0 to H: step(sy) after each particle is the poll point, and
/// step(H) marks the end.
ContourResult run(
    const Kontur24BitParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress);

} // namespace sift
