#pragma once

#include "base/progress.h"
#include "output/export_options.h"
#include "output/export_rows.h"

#include <ostream>
#include <string>

namespace sift {

/// The field separator of a CSV export: ';' when millimetre values get a decimal comma (so the
/// comma is left to the numbers), ',' otherwise.
char csvFieldSeparator(const ExportOptions& options);

/// The title of column `column` in a CSV header: the table's title followed by its unit, e.g.
/// "Длина, мм", "Площадь, кв.мм", "Ширина, пкс". Column 0 (the particle number), empty titles and
/// the columns of a bran evaluation table keep their title as it is.
std::string csvColumnTitle(const ExportRows& rows, int column, const ExportOptions& options);

/// Writes the table as CSV for spreadsheet programs: UTF-8 with a byte order mark, a header row
/// of csvColumnTitle, then every data row with its cells through exportCell; fields separated by
/// csvFieldSeparator, a field holding the separator, a quote or a line end in double quotes (a
/// quote inside doubled), rows ended by CR LF. Reports each data row index.
void writeCsv(std::ostream& out, ExportRows& rows, const ExportOptions& options, Progress& progress);

} // namespace sift
