#pragma once

#include "base/progress.h"
#include "output/export_options.h"
#include "output/export_rows.h"

#include <ostream>

namespace sift {

/// Writes the data rows (not the title row) as tab-separated text: every cell through
/// exportCell and Windows-1251, followed by a TAB (the last one too), each row ended by CR LF.
/// Reports each row index.
void writeTxt(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress);

} // namespace sift
