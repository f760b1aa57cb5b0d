#pragma once

#include "base/progress.h"
#include "output/export_options.h"
#include "output/export_rows.h"
#include "output/results_table.h"

#include <ostream>
#include <string>

namespace sift {

/// The file extension of a format, without the point: "dif", "rtf", "txt", "prn", "csv".
std::string exportExtension(ExportFormat format);

/// The save dialog's filter of a format, e.g. "Текстовый файл (*.txt)|*.txt".
std::string exportFilter(ExportFormat format);

/// Writes the table in the given format to out with CR LF line ends: Windows-1251 text, except
/// CSV, which is UTF-8.
/// progress gets begin(row count, the title row included), the index of every written row, and end() also when the
/// stream throws. The caller checks the stream's state for write errors.
void writeExport(std::ostream& out, const ResultsTable& table, ExportFormat format, const ExportOptions& options,
    Progress& progress);

/// The same for rows read one by one (a results file streamed from the disk): only one row is
/// held at a time. Passes on what reading the rows throws.
void writeExport(
    std::ostream& out, ExportRows& rows, ExportFormat format, const ExportOptions& options, Progress& progress);

/// The same into a string (for tests and small tables).
std::string exportBytes(const ResultsTable& table, ExportFormat format, const ExportOptions& options);

} // namespace sift
