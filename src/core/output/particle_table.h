#pragma once

#include "analysis/particle_row.h"
#include "output/results_table.h"

#include <vector>

namespace sift {

/// The results table of a grain or groats run: the titles "№", "Длина", "Ширина", "Площадь",
/// "Периметр" (and "Площадь (светл.)" with lightColumn) and one row per entry of rows, numbered from
/// 1, as decimal text. Without rows: the titles and one empty row.
ResultsTable particleTable(const std::vector<ParticleRow>& rows, bool lightColumn);

} // namespace sift
