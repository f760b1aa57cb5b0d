#pragma once

#include "base/progress.h"
#include "output/export_options.h"
#include "output/export_rows.h"

#include <ostream>

namespace sift {

/// Right edge of RTF table column `column` (0-based) in twips for a screen of `ppi` pixels per
/// inch: round((column + 1) * 100 * 1400 / ppi), halves to even. Throws std::invalid_argument
/// when ppi is not positive.
long rtfCellEdge(int column, int ppi);

/// Writes the whole table, title row included, as an RTF table (code page 1251). Cell texts
/// are written as they stand apart from the three characters RTF reserves ('\\', '{', '}'),
/// which are escaped, and are encoded in Windows-1251. Reports each row index.
void writeRtf(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress);

} // namespace sift
