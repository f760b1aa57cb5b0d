#pragma once

#include "analysis/analysis_outcome.h"
#include "analysis/grain_analysis.h"
#include "analysis/particle_measure.h"
#include "base/display_values.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// Parameters of the groats analysis.
struct GroatsParams {
    static constexpr int kMinLevel = 0;
    static constexpr int kMaxLevel = 255;
    static constexpr int kDefaultLevel = 45;
    static constexpr int kMaxInner = 255;
    static constexpr int kDefaultInner = 70;
    static constexpr int kMinFilter = 0;
    static constexpr int kMaxFilter = 1000;
    static constexpr int kDefaultFilter = 20;
    /// The smallest inner level allowed with recognition level T1: T1 + 1, so that T2 > T1.
    static constexpr int innerMinimum(int level) { return level + 1; }
    /// Recognition level T1: on a black background pixels with (B + G + R) div 3 > T1 belong to a
    /// particle (mirrored on a white one).
    int level = kDefaultLevel;
    /// Inner level T2: particle pixels above it are light, the others dark.
    int inner = kDefaultInner;
    /// Perimeter filter F: a particle is measured only when its contour has at least F points.
    int filter = kDefaultFilter;

    bool operator==(const GroatsParams&) const = default;

    /// In the window's order. The inner level's lower bound follows the recognition level (+ 1); its
    /// designed bound is the level's default. Both level edits take three characters, and so does the
    /// filter's, so a filter of 1000 cannot be typed (the trackbar and the up-down reach it).
    static constexpr std::array<ParamField<GroatsParams>, 3> fields()
    {
        return { {
            { "level", "1", kMinLevel, kMaxLevel, kDefaultLevel, 3, 10, &GroatsParams::level, 1 },
            { "inner", "3", kDefaultLevel, kMaxInner, kDefaultInner, 3, 10, &GroatsParams::inner, kDefaultLevel, 0, 1 },
            { "filter", "2", kMinFilter, kMaxFilter, kDefaultFilter, 3, 10, &GroatsParams::filter },
        } };
    }
};

/// What a groats analysis leaves.
struct GroatsResult {
    AnalysisOutcome outcome = AnalysisOutcome::Cancelled;
    /// "Контур и длина частиц" at 24 bits: each measured particle's pixels in source colours, its chord
    /// and the kept contours in the line colour. Empty unless Done with Drawing::Pictures.
    Picture lengthPicture;
    /// "Контур и номера частиц" at 8 bits: dark and light fill colours, contours and numbers.
    Picture numbersPicture;
    /// One row per measured particle (length, width, area, perimeter, light area) when Done; the table
    /// is particleResultsTable(rows, { .lightColumn = true, .titlesWhenEmpty = true }), six columns.
    ParticleRows rows;
    /// P0 of particle n in element n - 1; empty unless Done.
    std::vector<int32_t> labelX;
    std::vector<int32_t> labelY;
    /// How many traces ended on a repeated (pixel, code) pair rather than back at their start.
    std::size_t endlessTraces = 0;

    bool applied() const { return appliedAfter(outcome); }
    bool resultsPresent() const { return outcome == AnalysisOutcome::Done; }
};

/// Groats analysis of a colour picture (4- and 8-bit pictures are converted to 24 bits first; other
/// depths throw ImageError(kColourNeededMessage)).
///
/// The map holds 2 for light pixels (brightness above T2 on a black background, below 255 - T2 on a
/// white one), 1 for dark ones (above T1, below 255 - T1) in columns 0 .. W - 2, and the engine scans it
/// by kTwoLevelMapRules. A particle starts only at a dark cell (raster order from (1, 1)); its contour
/// is traced over every non-zero cell. Such a trace need not come back to its start (a loop of light
/// pixels that avoids it), so it also ends when a (pixel, last code) pair repeats; the point that
/// repeats it is the last point. The frame lines are x = 1, x = W - 2, y = 1, y = H - 2. Contour cells
/// are cleared; when N >= F, from every point but the last a run goes right and then one goes left over
/// cells 1 and 2, clearing them and, unless the particle touches the frame, painting dark and light fill
/// colours into the numbers picture, copying source colours into the length picture and counting dark
/// and all cells (holes are not filled). A particle not on the frame with N >= F and N >= 2 is measured
/// at once: chord under the box diagonal (|dx| + 1)^2 + (|dy| + 1)^2 over all pairs, the first pair in
/// (a, b) order reaching the largest; width across it as in flour with the box diagonals; area = cells +
/// N - 1; perimeter by steps and turns; light area = area - dark cells; chord drawn, number at P0, label
/// position P0. After the scan the kept contours are painted in the line colour in both pictures. No
/// particle measured: NothingFound ("Нет объектов для отображения!", caption "Контур"). progress goes
/// from 0 to H: step(sy) after every particle is the poll point; step(H) marks the end. With
/// Drawing::None both pictures stay empty and nothing is drawn; rows and label positions are the same.
GroatsResult run(const GroatsParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing = Drawing::Pictures);

} // namespace sift
