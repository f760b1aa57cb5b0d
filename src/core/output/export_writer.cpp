/*
 * Dispatches exports to the per-format writers and maps each format to its file extension and
 * save-dialog filter. Every writer consumes the same ExportRows, and the table overloads wrap the
 * table in TableRows first. The progress run covers the title row plus every data row.
 */
#include "output/export_writer.h"

#include "base/progress.h"

#include "output/csv_writer.h"
#include "output/dif_writer.h"
#include "output/prn_writer.h"
#include "output/rtf_writer.h"
#include "output/txt_writer.h"

#include <sstream>
#include <stdexcept>

namespace sift {

namespace {

// The table entries follow the ExportFormat values, so the enum value indexes the table directly.
struct FormatInfo {
    const char* extension;
    const char* filterName;
};

const FormatInfo& info(ExportFormat format)
{
    static const FormatInfo table[] = {
        { "dif", "Формат обмена данными" },
        { "rtf", "Текст в формате RTF" },
        { "txt", "Текстовый файл" },
        { "prn", "Форматированный текст" },
        { "csv", "Таблица CSV" },
    };
    const int index = int(format);
    // A value cast into the enum from outside 0–4 would index past the table, so it is rejected.
    if (index < 0 || index > 4)
        throw std::invalid_argument("unknown export format");
    return table[index];
}

} // namespace

std::string exportExtension(ExportFormat format)
{
    return info(format).extension;
}

std::string exportFilter(ExportFormat format)
{
    const FormatInfo& f = info(format);
    return std::string(f.filterName) + " (*." + f.extension + ")|*." + f.extension;
}

void writeExport(
    std::ostream& out, ExportRows& rows, ExportFormat format, const ExportOptions& options, Progress& progress)
{
    info(format); // rejects an unknown format before anything is written
    // For example, 10 data rows give a run of 11 steps, counting the title row.
    ProgressRun run(progress, rows.dataRowCount() + 1);
    switch (format) {
    case ExportFormat::Dif:
        writeDif(out, rows, options, progress);
        break;
    case ExportFormat::Rtf:
        writeRtf(out, rows, options, progress);
        break;
    case ExportFormat::Txt:
        writeTxt(out, rows, options, progress);
        break;
    case ExportFormat::Prn:
        writePrn(out, rows, options, progress);
        break;
    case ExportFormat::Csv:
        writeCsv(out, rows, options, progress);
        break;
    }
    // Flushing here brings buffered write errors into the stream's state, which the caller then
    // checks.
    out.flush();
}

void writeExport(
    std::ostream& out, const ResultsTable& table, ExportFormat format, const ExportOptions& options, Progress& progress)
{
    TableRows rows(table);
    writeExport(out, rows, format, options, progress);
}

std::string exportBytes(const ResultsTable& table, ExportFormat format, const ExportOptions& options)
{
    std::ostringstream out;
    NullProgress progress;
    writeExport(out, table, format, options, progress);
    // Moving out of the ostringstream takes its buffer without copying the text.
    return std::move(out).str();
}

} // namespace sift
