#pragma once

#include "analysis/particle_measure.h"
#include "output/results_table.h"

#include <vector>

namespace sift {

/// How an analysis's results table looks besides its rows.
struct ParticleTableOptions {
    /// The sixth column "Площадь (светл.)" even when no row has a light area (groats).
    bool lightColumn = false;
    /// Without rows: the titles and one empty row (grain, groats) instead of the reset table.
    bool titlesWhenEmpty = false;
};

/// The results table of an analysis's rows, as the results window shows it: the titles "№", "Длина",
/// "Ширина", "Площадь", "Периметр" (and "Площадь (светл.)" with options.lightColumn or when a row has a
/// light area) in row 0, then one row per particle with number, length, width, area, perimeter (and
/// light area) as decimal text; a row without a light area leaves that cell empty. No rows give a reset
/// table (2 rows, 5 columns, all empty), as after a run that found nothing, or with
/// options.titlesWhenEmpty the titles and one empty row.
ResultsTable particleResultsTable(const ParticleRows& rows, ParticleTableOptions options = {});

} // namespace sift
