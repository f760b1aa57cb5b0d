#pragma once

#include "base/progress.h"
#include "output/export_options.h"
#include "output/export_rows.h"

#include <ostream>

namespace sift {

/// Writes the data rows (not the title row) as fixed-width text: every cell through exportCell
/// and Windows-1251, left-aligned and padded with blanks to one character more than the
/// longest data cell of the table, each row ended by CR LF. Reports each row index.
void writePrn(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress);

} // namespace sift
