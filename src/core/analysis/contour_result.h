#pragma once

#include "analysis/analysis_outcome.h"
#include "analysis/shape_measures.h"
#include "imaging/picture.h"

#include <cstddef>
#include <vector>

namespace sift {

/// What a contour extraction leaves: only the numbers picture. The results table is not touched; the
/// window empties the label positions and clears the results-present flag after every run.
struct ContourResult {
    AnalysisOutcome outcome = AnalysisOutcome::Cancelled;
    /// The numbers picture (binary input: 8 bits with a palette; colour input: 24 bits); empty unless
    /// Done.
    Picture numbersPicture;
    /// How many particles were numbered.
    std::size_t count = 0;
    /// With Measures::Extended (binary pictures) the shape measures of particle n in element n - 1.
    ShapeRows shapes;

    /// The applied flag after the run.
    bool applied() const { return appliedAfter(outcome); }
};

} // namespace sift
