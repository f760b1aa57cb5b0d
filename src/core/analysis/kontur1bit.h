#pragma once

#include "analysis/contour_result.h"
#include "base/display_values.h"
#include "base/progress.h"
#include "imaging/picture.h"

namespace sift {

/// Parameters of contour extraction on a binary picture.
struct Kontur1BitParams {
    static constexpr int kMinFilter = 0;
    static constexpr int kMaxFilter = 1000;
    static constexpr int kDefaultFilter = 10;
    /// Perimeter filter F.
    int filter = kDefaultFilter;
};

/// Contours on a 1-bit picture: the scan phase of the flour analysis (same map, frame lines and
/// filter), painting the interiors in the dark fill colour, then a drawing pass that writes each
/// particle's number with its top-left corner at (x0 - 2, y0 + 2) and paints its contour in the line
/// colour. Nothing is measured, unless measures is Extended: then the numbered particles' shape
/// measures are computed from their contours and fill counts (ContourResult::shapes). progress goes 0..50 over the scan
/// and 50..100 over the drawing pass, polled after each particle. Throws ImageError("Изображение не бинарное!") for
/// other depths.
ContourResult run(const Kontur1BitParams& params, const Picture& picture, const DisplayOptions& display,
    Progress& progress, Measures measures = Measures::Standard);

} // namespace sift
