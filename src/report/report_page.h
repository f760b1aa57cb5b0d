#pragma once

#include "imaging/picture.h"
#include "stats/analysis_report.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;

namespace report {

/// The page's title, also the PDF's title.
inline const char kReportTitle[] = "Протокол анализа";

/// Draws the one-page report into page (device coordinates of painter): the sample, date, operator,
/// picture and its thumbnail (thumbnail may be null), resolution, analysis and parameters, the
/// number of particles, x10/x50/x90 and span, the sieve table, the Q3 curve with its log-normal fit,
/// a length histogram and the signature line. Text is set in DejaVu Sans, which has Cyrillic.
void paintReport(QPainter& painter, const QRectF& page, const sift::AnalysisReport& report, const QImage& thumbnail);

/// A copy of picture at most maxSide pixels on its longer side, for the report's thumbnail.
QImage reportThumbnail(const sift::Picture& picture, int maxSide = 1200);

/// The report as a PDF document of one A4 page, fonts embedded.
QByteArray reportPdf(const sift::AnalysisReport& report, const QImage& thumbnail);

/// Writes reportPdf to path as a whole or not at all (an old report is never left torn). Returns an
/// empty string, or a Russian message naming the file and the reason.
QString writeReportPdf(const QString& path, const sift::AnalysisReport& report, const QImage& thumbnail);

/// Prints the report on printer (set up by the caller, e.g. through QPrintDialog), on one page.
/// False when the printer cannot be started.
bool printReport(QPrinter& printer, const sift::AnalysisReport& report, const QImage& thumbnail);

} // namespace report
