#pragma once

#include "analysis/particle_measure.h"
#include "output/results_table.h"

#include <vector>

namespace sift {

/// The results table of an analysis's rows, as the results window shows it: the titles "№", "Длина",
/// "Ширина", "Площадь", "Периметр" (and "Площадь (светл.)" when a row has a light area) in row 0,
/// then one row per particle with number, length, width, area, perimeter (and light area) as decimal
/// text; a row without a light area leaves that cell empty. No rows give a reset table (2 rows,
/// 5 columns, all empty), as after a run that found nothing.
ResultsTable particleResultsTable(const std::vector<ParticleMeasure>& rows);

} // namespace sift
