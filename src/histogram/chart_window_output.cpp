// A chart window's output: printing and saving the chart as a picture (WMF, SVG or PNG).

#include "chart_window.h"
#include "view_picture.h"

#include "chart_context.h"
#include "chart_view.h"
#include "widgets/messages.h"
#include "wmf_paint_device.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace histogram {

// Runs the print dialog on the printer shared through the chart context; only an accepted dialog
// marks it chosen, so a cancel leaves the earlier choice as it was.
void ChartWindow::printerSetup()
{
    QPrintDialog dialog(&m_context.printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_context.setPrinterChosen(true);
}

void ChartWindow::printWithDialog()
{
    // With no printer set up and none installed, the print dialog offers printing to a file.
    if (!m_context.printerChosen() && QPrinterInfo::availablePrinters().isEmpty()) {
        // If this dialog is cancelled the printer is still not chosen, and nothing is printed or
        // reported.
        printerSetup();
        if (!m_context.printerChosen())
            return;
    }
    if (!printChart(m_context.printer()))
        widgets::Messages::info(this, "Печать", "Не удалось напечатать график.");
}

bool ChartWindow::printChart(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int pageWidth = painter.device()->width();
    const QSize chart = ChartView->size();
    // Scales the chart's height to the page width, less 400: a 4800-wide page and an 800×600 view
    // give 3600 − 400 = 3200, and max(1, …) keeps a zero-width view from dividing by zero.
    const int bottom = int(std::lround(double(pageWidth) * chart.height() / std::max(1, chart.width()))) - 400;
    // Margins of 200 at the left and top, with the right edge at pageWidth − 400.
    const QRect target(QPoint(200, 200), QPoint(pageWidth - 400, bottom));
    ChartView->render(&painter, QRectF(target), ChartView->viewport()->rect());
    // Whether the page could be finished becomes the result of printing.
    return painter.end();
}

void ChartWindow::saveChartAs()
{
    const QString wmf = "Метафайл (*.wmf)";
    const QString svg = "Рисунок SVG (*.svg)";
    const QString png = "Рисунок PNG (*.png)";
    QString selected = wmf;
    // selected starts as the WMF filter and comes back as the filter the user chose.
    QString path = widgets::Messages::saveFileName(this, wmf + ";;" + svg + ";;" + png, &selected);
    if (path.isEmpty())
        return;
    QString format = QFileInfo(path).suffix().toLower();
    if (format != "wmf" && format != "svg" && format != "png") {
        // A missing or unknown suffix is appended from the chosen filter: "chart" with the SVG
        // filter becomes "chart.svg", and "chart.txt" with PNG becomes "chart.txt.png".
        format = selected == svg ? "svg" : selected == png ? "png" : "wmf";
        path += "." + format;
    }
    QString error;
    if (!saveChart(path, format, &error))
        widgets::Messages::info(
            this, "Сохранение графика", error.isEmpty() ? "Не удалось записать файл " + path + "." : error);
}

bool ChartWindow::saveChart(const QString& path, const QString& format, QString* error)
{
    const QSize size = ChartView->size();
    if (format == "png" || format == "svg") {
        // Drawn into memory first, then the file is replaced whole.
        const QByteArray bytes = viewPictureBytes(ChartView, format, chartTitle());
        // An empty picture fails without setting error, so the caller shows its generic message.
        return !bytes.isEmpty() && replaceFileWith(path, bytes, error);
    }
    WmfPaintDevice device(size.width(), size.height());
    {
        // The painter lives in its own block so that painting has ended before the metafile is
        // saved.
        QPainter painter(&device);
        ChartView->render(&painter);
    }
    std::string message;
    // The path goes through the local file-name encoding; the writer's message reaches error only
    // when the caller passed one.
    const bool saved = device.writer().save(QFile::encodeName(path).toStdString(), &message);
    if (!saved && error)
        *error = QString::fromStdString(message);
    return saved;
}

} // namespace histogram
