#pragma once

#include "base/progress.h"
#include "output/export_options.h"
#include "output/export_rows.h"

#include <ostream>

namespace sift {

/// Writes the data rows (not the title row) as a DIF table titled SIFTLAB: the twelve header
/// lines, one tuple per row with every cell as an unquoted string value, then "-1,0" and "EOD".
/// Cells go through exportCell and Windows-1251; lines end with CR LF. Reports each row index.
void writeDif(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress);

} // namespace sift
