#pragma once

#include "analysis/analysis_outcome.h"
#include "analysis/colour_input.h"
#include "analysis/particle_measure.h"
#include "base/display_values.h"
#include "base/param_field.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <cstddef>
#include <vector>

namespace sift {

/// Texts of the grain and groats analyses.
inline constexpr const char* kGrainCaption = "Ситоскопия зерна";
inline constexpr const char* kGroatsCaption = "Ситоскопия крупы";

/// Parameters of the grain analysis.
struct GrainParams {
    static constexpr int kMinThreshold = 1;
    static constexpr int kMaxThreshold = 255;
    static constexpr int kDefaultThreshold = 45;
    static constexpr int kMinMinSize = 0;
    static constexpr int kMaxMinSize = 100000;
    static constexpr int kDefaultMinSize = 50;
    static constexpr int kMinMaxSize = 50;
    static constexpr int kMaxMaxSize = 1000000;
    static constexpr int kDefaultMaxSize = 100000;
    /// Brightness threshold T: on a black background pixels with (B + G + R) div 3 > T are kernels, on a
    /// white one pixels below 255 - T.
    int threshold = kDefaultThreshold;
    /// Length filter Smin .. Smax in pixels (the window keeps Smin <= Smax).
    int minSize = kDefaultMinSize;
    int maxSize = kDefaultMaxSize;

    bool operator==(const GrainParams&) const = default;

    /// The window's three spin boxes: the smallest size bounds the largest and back.
    static constexpr std::array<ParamField<GrainParams>, 3> fields()
    {
        return { {
            { "threshold", "1", kMinThreshold, kMaxThreshold, kDefaultThreshold, 3, 10, &GrainParams::threshold },
            { "minSize", "2", kMinMinSize, kMaxMinSize, kDefaultMinSize, 6, 10, &GrainParams::minSize, kMinMinSize, -1,
                0, 2 },
            { "maxSize", "3", kMinMaxSize, kMaxMaxSize, kDefaultMaxSize, 7, 10, &GrainParams::maxSize, kMinMaxSize, 1,
                0, -1 },
        } };
    }
};

/// What a grain analysis leaves.
struct GrainResult {
    AnalysisOutcome outcome = AnalysisOutcome::Cancelled;
    /// "Контур и длина частиц" at 24 bits: white, each kept kernel in its source colours, outlined in the
    /// line colour, with its chord and its number in a white box. Empty when cancelled or not drawn.
    Picture lengthPicture;
    /// One row per kept kernel (length, width, area, perimeter), in the order kept; the table is
    /// particleResultsTable(rows, { .titlesWhenEmpty = true }), with no kernel kept the titles and one empty row.
    ParticleRows rows;
    /// How many kernels were kept.
    std::size_t count = 0;

    bool applied() const { return appliedAfter(outcome); }
    bool resultsPresent() const { return outcome == AnalysisOutcome::Done && count > 0; }
};

/// Grain analysis of a colour picture (4- and 8-bit pictures are converted to 24 bits first; other
/// depths throw ImageError(kColourNeededMessage)).
///
/// The map marks the pixels brighter than the threshold (darker on a white background) in columns
/// 0 .. W - 2, and the engine scans it by kKernelMapRules. In raster order from (1, 1), each cell equal
/// to 1 starts a kernel whose outer contour is traced over cells equal to 1 and judged by a
/// KernelContour. A kernel that is not valid (a point after the start on the frame, length outside
/// Smin .. Smax) is erased: its contour cells and the runs of 1 to the right and then left of every
/// contour point are cleared. A valid kernel's contour cells become 3 and, from every contour point in
/// list order, a left scan and then a right scan go over cells 1 and 3, turning 1 into 5 (the interior)
/// and pulling in a background cell next to it: the left scan takes the cell beyond a 1, or beyond a 3
/// when the cell above it is 5 or the one below it is 1, never in column 0; the right scan the cell
/// beyond a 1, or beyond a 3 when the cell above or below it is 5, never in column W - 1. So holes and
/// one-pixel gaps of the outline are filled. The area is the count of 5-cells in the runs directly right
/// of every contour point (a point that occurs twice counts its run twice) plus count - 1 (1 for a lone
/// pixel, which only Smin = 0 keeps; its width is 0). Each kept kernel is drawn at once: contour points
/// in the line colour, the runs right of them in source colours, the chord from A to B, and the number
/// centred on the chord in a white box outlined in the line colour. No label positions.
///
/// Outcome Done also when no kernel was kept: grain shows no message then. progress goes from 0 to H:
/// step(sy) after each kept kernel is the only poll point; step(H) marks the end. With Drawing::None the
/// length picture stays empty and nothing is drawn; the rows are the same.
GrainResult run(const GrainParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing = Drawing::Pictures);

} // namespace sift
