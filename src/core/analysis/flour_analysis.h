#pragma once

#include "analysis/analysis_outcome.h"
#include "analysis/particle_measure.h"
#include "analysis/shape_measures.h"
#include "base/display_values.h"
#include "base/param_field.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <cstdint>
#include <vector>

namespace sift {

/// Parameters of the flour analysis.
struct FlourParams {
    static constexpr int kMinFilter = 0;
    static constexpr int kMaxFilter = 100;
    static constexpr int kDefaultFilter = 10;
    /// Perimeter filter F: a particle is measured only when its contour list has at least F points.
    int filter = kDefaultFilter;

    bool operator==(const FlourParams&) const = default;

    static constexpr std::array<ParamField<FlourParams>, 1> fields()
    {
        return { { { "filter", "2", kMinFilter, kMaxFilter, kDefaultFilter, 3, 10, &FlourParams::filter } } };
    }
};

/// What a flour analysis leaves. Everything else the run allocated is gone.
struct FlourResult {
    AnalysisOutcome outcome = AnalysisOutcome::Cancelled;
    /// "Контур и длина частиц": contours and length chords; 8 bits with a palette. Empty unless Done
    /// with Drawing::Pictures.
    Picture lengthPicture;
    /// "Контур и номера частиц": filled particles, contours and numbers; 8 bits with a palette.
    Picture numbersPicture;
    /// One row per measured particle (number, length, width, area, perimeter in whole pixels, label at
    /// P0), numbered 1, 2, ... in table order, when Done; empty otherwise. output/particle_table.h
    /// writes them as the results table (a reset table for no rows).
    ParticleRows particles;
    /// With Measures::Extended the shape measures of particle n in element n - 1; empty otherwise.
    ShapeRows shapes;
    /// How many particles the perimeter filter dropped (ScanPhase::filtered), when Done or NothingFound.
    std::size_t filtered = 0;

    /// The applied flag after the run.
    bool applied() const { return appliedAfter(outcome); }
    /// The results-present flag after the run: the table holds results.
    bool resultsPresent() const { return outcome == AnalysisOutcome::Done; }
};

/// Runs the particle engine on a 1-bit picture as the flour analysis: finds, filters, fills and
/// measures the particles, draws the length and numbers pictures and returns the results rows.
/// progress goes from 0 to 100: 0..50 during the scan (after each particle), 50..100 during the
/// measurement pass (after each particle); a false answer from step() cancels the run. Throws
/// ImageError("Изображение не бинарное!") for a picture that is not 1-bit. With Drawing::Pictures the
/// length picture is made and drawn on a second thread meanwhile (joined before run returns); the
/// pictures are the same as drawn one after the other.
FlourResult run(const FlourParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress,
    Drawing drawing = Drawing::Pictures, Measures measures = Measures::Standard);

} // namespace sift
