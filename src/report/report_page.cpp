/*
 * Paints the one-page analysis report with QPainter in a fixed A4 frame of tenths of a millimetre,
 * then delivers it as PDF bytes, a PDF file or a printed page. paintReport lays the page out top
 * to bottom with a running y position: title, info rows with the thumbnail beside them,
 * characteristic sizes, the sieve table beside the Q3 chart, the length histogram and the
 * signature line. The two charts share chartFrame for their frame and axis titles and draw into
 * the plot rectangle it returns. reportPdf paints into an in-memory PDF, and writeReportPdf hands
 * those bytes to sift::writeFileAtomically. printReport paints the same layout into a printer's
 * paint rectangle. reportThumbnail turns a sift::Picture into the subsampled QImage both paths
 * show.
 */
#include "report_page.h"

#include "base/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace report {

namespace {

// The page is laid out in tenths of a millimetre on A4 (2100 x 2970); fonts are sized in the same unit.
constexpr double kWidth = 2100, kHeight = 2970, kMargin = 150;

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString number(double v, int decimals)
{
    return text(sift::reportNumber(v, decimals));
}

QFont font(double size, bool bold = false)
{
    QFont f("DejaVu Sans");
    // Sizes are in page units because paintReport scales the painter, so a size of 28 is about 2.8
    // mm on the sheet. Rounding never goes below 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setBold(bold);
    // Any letter spacing turns ligatures off, so that "fl" in a file name stays two letters in the
    // PDF's text (a search or copy finds it).
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.001);
    return f;
}

// Frame and axes of a chart in r; returns the plot area.
QRectF chartFrame(QPainter& p, const QRectF& r, const QString& title, const QString& xTitle, const QString& yTitle)
{
    p.setFont(font(30, true));
    p.drawText(QRectF(r.left(), r.top(), r.width(), 40), Qt::AlignHCenter | Qt::AlignTop, title);
    const QRectF plot(r.left() + 110, r.top() + 55, r.width() - 130, r.height() - 140);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(plot);
    p.setFont(font(24));
    p.drawText(QRectF(plot.left(), r.bottom() - 38, plot.width(), 38), Qt::AlignHCenter | Qt::AlignBottom, xTitle);
    p.save();
    // Moves the origin to the left edge at the plot's vertical centre and turns it -90°, so the y
    // title reads bottom to top centred on the plot. save/restore undoes the turn.
    p.translate(r.left() + 4, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), 34), Qt::AlignHCenter | Qt::AlignTop, yTitle);
    p.restore();
    return plot;
}

void paintQ3Chart(QPainter& p, const QRectF& r, const sift::AnalysisReport& report)
{
    const QRectF plot = chartFrame(p, r, "Распределение по объёму Q3", "Эквивалентный диаметр, мм", "Q3, %");
    // The frame is always drawn, but curves only when there is data whose first lower bound is
    // above 0, since a log axis has no place for 0.
    if (report.q3Classes.empty() || !(report.q3Classes.front().lower > 0))
        return;
    const double lo = report.q3Classes.front().lower, hi = report.q3Classes.back().upper;
    // Logarithmic size axis a little wider than the data, at least half a decade.
    double d0 = std::log10(lo) - 0.1, d1 = std::log10(hi) + 0.1;
    if (d1 - d0 < 0.5) {
        const double middle = (d0 + d1) / 2;
        d0 = middle - 0.25;
        d1 = middle + 0.25;
    }
    const auto X = [&](double x) { return plot.left() + (std::log10(x) - d0) / (d1 - d0) * plot.width(); };
    // Q is a percentage: 0 maps to the plot bottom and 100 to its top. Class fractions are
    // multiplied by 100 before use.
    const auto Y = [&](double q) { return plot.bottom() - q / 100 * plot.height(); };
    p.setFont(font(22));
    p.setPen(QPen(Qt::lightGray, 1));
    for (int q = 0; q <= 100; q += 20) {
        p.drawLine(QPointF(plot.left(), Y(q)), QPointF(plot.right(), Y(q)));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - 70, Y(q) - 15, 62, 30), Qt::AlignRight | Qt::AlignVCenter, QString::number(q));
        p.setPen(QPen(Qt::lightGray, 1));
    }
    // Grid at 1..9 x 10^k, labels at 1, 2 and 5 x 10^k.
    for (double decade = std::floor(d0); decade <= d1; ++decade) {
        for (int m = 1; m < 10; ++m) {
            const double value = std::pow(10, decade) * m;
            if (std::log10(value) < d0 || std::log10(value) > d1)
                continue;
            p.setPen(QPen(m == 1 ? Qt::gray : Qt::lightGray, 1));
            p.drawLine(QPointF(X(value), plot.top()), QPointF(X(value), plot.bottom()));
            if (m == 1 || m == 2 || m == 5) {
                p.setPen(Qt::black);
                p.drawText(QRectF(X(value) - 60, plot.bottom() + 4, 120, 30), Qt::AlignHCenter | Qt::AlignTop,
                    QString::number(value, 'g', 6).replace('.', ','));
            }
        }
    }
    // Clipping keeps the fitted curve and the markers inside the plot even where they leave the
    // axis range.
    p.setClipRect(plot);
    if (report.lognormal) {
        QPainterPath fit;
        for (int i = 0; i <= 200; ++i) {
            const double x = std::pow(10, d0 + (d1 - d0) * i / 200);
            // Lognormal cumulative distribution in percent, 50·erfc(-(ln x − ln median)/(σ√2)),
            // taken at 201 log-spaced points. At x equal to the median it gives exactly 50.
            const double q = 50
                * std::erfc(
                    -(std::log(x) - std::log(report.lognormal->median)) / (report.lognormal->sigmaLn * std::sqrt(2.0)));
            if (i == 0)
                fit.moveTo(X(x), Y(q));
            else
                fit.lineTo(X(x), Y(q));
        }
        QPen pen(QColor(200, 40, 40), 3);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawPath(fit);
    }
    // The curve starts at 0 % at the first lower bound, and each class adds a point at its upper
    // edge with its cumulative fraction.
    QPainterPath curve(QPointF(X(lo), Y(0)));
    for (const sift::SizeClass& c : report.q3Classes)
        curve.lineTo(X(c.upper), Y(100 * c.Q));
    p.setPen(QPen(QColor(20, 60, 160), 4));
    p.drawPath(curve);
    p.setBrush(QColor(20, 60, 160));
    for (const sift::SizeClass& c : report.q3Classes)
        p.drawEllipse(QPointF(X(c.upper), Y(100 * c.Q)), 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setClipping(false);
    // Legend.
    p.setFont(font(22));
    // A rising cumulative curve leaves the upper left corner empty.
    const double ly = plot.top() + 35;
    p.setPen(QPen(QColor(20, 60, 160), 4));
    const double lx = plot.left() + 20;
    // The white box hides the grid under the legend's two lines. It is drawn after clipping is
    // turned off.
    p.fillRect(QRectF(lx - 10, ly - 25, plot.width() * 0.7, 90), Qt::white);
    p.drawLine(QPointF(lx, ly), QPointF(lx + 50, ly));
    p.setPen(Qt::black);
    p.drawText(QPointF(lx + 60, ly + 8), "Q3 по снимку");
    if (report.lognormal) {
        QPen pen(QColor(200, 40, 40), 3);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(QPointF(lx, ly + 36), QPointF(lx + 50, ly + 36));
        p.setPen(Qt::black);
        p.drawText(QPointF(lx + 60, ly + 44),
            "логнормальное: медиана " + number(report.lognormal->median, 3) + " мм, σ ln "
                + number(report.lognormal->sigmaLn, 3));
    }
}

void paintLengthHistogram(QPainter& p, const QRectF& r, const sift::AnalysisReport& report)
{
    const QRectF plot = chartFrame(p, r, "Распределение по длине", "Длина частиц, мм", "Частота, %");
    if (report.lengths.empty())
        return;
    const auto [minIt, maxIt] = std::minmax_element(report.lengths.begin(), report.lengths.end());
    // If all lengths are equal, the range becomes lo…lo+1 so that the division below never divides
    // by zero.
    const double lo = *minIt, hi = *maxIt > *minIt ? *maxIt : *minIt + 1;
    constexpr int kBars = 20;
    std::vector<int> counts(kBars, 0);
    for (const double v : report.lengths)
        ++counts[std::size_t(std::min(kBars - 1, int((v - lo) / (hi - lo) * kBars)))];
    const double top = 100.0 * *std::max_element(counts.begin(), counts.end()) / double(report.lengths.size());
    // The axis top is the tallest bar's percentage rounded up to a multiple of 5, never below 5:
    // 12.3 % gives 15, labelled in quarters.
    const double yMax = std::max(5.0, std::ceil(top / 5) * 5);
    p.setFont(font(22));
    for (int k = 0; k <= 4; ++k) {
        const double v = yMax * k / 4;
        const double y = plot.bottom() - v / yMax * plot.height();
        p.setPen(QPen(Qt::lightGray, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - 70, y - 15, 62, 30), Qt::AlignRight | Qt::AlignVCenter, number(v, 0));
    }
    const double barWidth = plot.width() / kBars;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(120, 160, 210));
    for (int k = 0; k < kBars; ++k) {
        const double h = 100.0 * counts[std::size_t(k)] / double(report.lengths.size()) / yMax * plot.height();
        p.drawRect(QRectF(plot.left() + k * barWidth, plot.bottom() - h, barWidth, h));
    }
    p.setBrush(Qt::NoBrush);
    // Labels sit at bin edges 0, 4, …, 20, six lengths with two decimals.
    for (int k = 0; k <= kBars; k += 4)
        p.drawText(QRectF(plot.left() + k * barWidth - 60, plot.bottom() + 4, 120, 30), Qt::AlignHCenter | Qt::AlignTop,
            number(lo + (hi - lo) * k / kBars, 2));
}

} // namespace

// Any page rectangle works. The uniform scale fits the whole A4 frame, aligned to the top-left
// corner rather than centred. save/restore returns the painter unchanged to the caller.
void paintReport(QPainter& p, const QRectF& page, const sift::AnalysisReport& report, const QImage& thumbnail)
{
    p.save();
    // Map A4 in tenths of a millimetre onto the page, keeping the aspect.
    const double scale = std::min(page.width() / kWidth, page.height() / kHeight);
    p.translate(page.topLeft());
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);

    double y = kMargin;
    p.setFont(font(60, true));
    p.drawText(QRectF(kMargin, y, kWidth - 2 * kMargin, 80), Qt::AlignHCenter | Qt::AlignTop, kReportTitle);
    y += 80;
    p.setFont(font(26));
    p.drawText(QRectF(kMargin, y, kWidth - 2 * kMargin, 40), Qt::AlignHCenter | Qt::AlignTop,
        "гранулометрического состава по изображению частиц");
    y += 70;

    // Who, what and when, with the thumbnail on the right.
    const double infoTop = y;
    // Micrometres per dot are 25.4 mm / dpi × 1000: 600 dpi gives 42.33. dpi must not be 0;
    // runReport sets at least 1.
    const QString resolution = QString::number(report.dpi) + " точек на дюйм (" + number(25.4 / report.dpi * 1000, 2)
        + " мкм на точку)" + (report.dpiAssumed ? ", принято по умолчанию" : "");
    const std::pair<QString, QString> rows[] = {
        { "Образец:", text(report.sample) },
        { "Дата и время:", text(report.dateTime) },
        { "Оператор:", text(report.operatorName) },
        { "Снимок:", report.picturePath.empty() ? "—" : QFileInfo(text(report.picturePath)).fileName() },
        { "Данные:",
            report.resultsPath.empty() ? "таблица результатов" : QFileInfo(text(report.resultsPath)).fileName() },
        { "Разрешение:", resolution },
        { "Анализ:", report.analysis.empty() ? "—" : text(report.analysis) },
        { "Параметры:", report.parameters.empty() ? "—" : text(report.parameters) },
        { "Частиц подсчитано:", QString::number(report.particles) },
    };
    const double labelWidth = 360, infoWidth = 1150;
    for (const auto& [label, value] : rows) {
        p.setFont(font(28, true));
        p.drawText(QRectF(kMargin, y, labelWidth, 40), Qt::AlignLeft | Qt::AlignTop, label);
        p.setFont(font(28));
        const QRectF box(kMargin + labelWidth, y, infoWidth - labelWidth, 80);
        const QRectF used = p.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
        // Values wrap in a 790-wide box. A row advances by the text's height, but by at most 86
        // and at least 44.
        y += std::max(44.0, std::min(used.height(), 80.0) + 6);
    }
    // The box sits right of the 1150-wide info column, starting at x 1340. It is 610 wide and 420
    // tall.
    const QRectF thumbBox(kMargin + infoWidth + 40, infoTop, kWidth - 2 * kMargin - infoWidth - 40, 420);
    p.setPen(QPen(Qt::gray, 2));
    p.drawRect(thumbBox);
    if (!thumbnail.isNull()) {
        // Keeps the thumbnail's aspect inside the box less 10 on each side, centred.
        const QSizeF fitted = QSizeF(thumbnail.size()).scaled(thumbBox.size() - QSizeF(20, 20), Qt::KeepAspectRatio);
        const QRectF target(thumbBox.center().x() - fitted.width() / 2, thumbBox.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height());
        p.drawImage(target, thumbnail);
    } else {
        p.setFont(font(24));
        p.drawText(thumbBox, Qt::AlignCenter, "снимок не приложен");
    }
    p.setPen(Qt::black);
    // The next section starts 40 below whichever ends lower, the info rows or the thumbnail.
    y = std::max(y, thumbBox.bottom()) + 40;

    // Characteristic sizes.
    p.setFont(font(30, true));
    p.drawText(QRectF(kMargin, y, kWidth - 2 * kMargin, 44), Qt::AlignLeft | Qt::AlignTop,
        "Характерные размеры (эквивалентный диаметр, по объёму Q3):");
    y += 52;
    p.setFont(font(30));
    p.drawText(QRectF(kMargin, y, kWidth - 2 * kMargin, 44), Qt::AlignLeft | Qt::AlignTop,
        "x10 = " + number(report.x10, 3) + " мм     x50 = " + number(report.x50, 3)
            + " мм     x90 = " + number(report.x90, 3) + " мм     span = " + number(report.span, 2));
    y += 70;

    // Sieve table on the left, the Q3 curve on the right.
    const double tableTop = y;
    // The three columns total 570, which leaves room before the chart at kMargin + 620.
    const double colWidth[] = { 190, 190, 190 };
    const double rowHeight = 40;
    p.setFont(font(26, true));
    p.drawText(QRectF(kMargin, y, 600, 40), Qt::AlignLeft | Qt::AlignTop, "Ситовой анализ (проход, %)");
    y += 48;
    const QString headers[] = { "Ячейка, мкм", "Q0 (число)", "Q3 (объём)" };
    double x = kMargin;
    p.setFont(font(24, true));
    for (int c = 0; c < 3; ++c) {
        p.drawRect(QRectF(x, y, colWidth[c], rowHeight));
        p.drawText(QRectF(x, y, colWidth[c], rowHeight), Qt::AlignCenter, headers[c]);
        x += colWidth[c];
    }
    y += rowHeight;
    p.setFont(font(24));
    for (const sift::SievePassing& row : report.sieves) {
        const QString cells[] = { QString::number(row.apertureUm, 'g', 6).replace('.', ','),
            number(100 * row.passingQ0, 1), number(100 * row.passingQ3, 1) };
        x = kMargin;
        for (int c = 0; c < 3; ++c) {
            p.drawRect(QRectF(x, y, colWidth[c], rowHeight));
            p.drawText(QRectF(x + 10, y, colWidth[c] - 20, rowHeight), Qt::AlignRight | Qt::AlignVCenter, cells[c]);
            x += colWidth[c];
        }
        y += rowHeight;
        if (y > 2300)
            break; // a very long list of apertures is cut rather than run into the charts
    }
    p.setFont(font(20));
    // Only "feret_min" chooses the Feret note. Any other sieveWidth value gets the width note.
    p.drawText(QRectF(kMargin, y + 6, 570, 80), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        report.sieveWidth == "feret_min" ? "проходит частица, наименьший диаметр Ферета которой не больше ячейки"
                                         : "проходит частица, ширина которой не больше ячейки");
    y += 90;
    const double chartLeft = kMargin + 620;
    // The chart spans the table's height, but at least 720 units.
    const double chartBottom = std::max(y, tableTop + 720);
    paintQ3Chart(p, QRectF(chartLeft, tableTop, kWidth - kMargin - chartLeft, chartBottom - tableTop), report);
    y = chartBottom + 30;

    // Length histogram across the page, then the signature line at the bottom.
    const double signatureTop = kHeight - kMargin - 110;
    // The histogram fills the space down to 40 above the signature, with a height of at least 300.
    paintLengthHistogram(p, QRectF(kMargin, y, kWidth - 2 * kMargin, std::max(300.0, signatureTop - y - 40)), report);
    p.setPen(Qt::black);
    p.setFont(font(28));
    p.drawText(QRectF(kMargin, signatureTop, kWidth - 2 * kMargin, 50), Qt::AlignLeft | Qt::AlignBottom,
        "Анализ провёл: ____________________  /" + text(report.operatorName)
            + "/          Подпись: ____________________");
    p.setFont(font(20));
    p.setPen(Qt::darkGray);
    p.drawText(QRectF(kMargin, signatureTop + 70, kWidth - 2 * kMargin, 30), Qt::AlignLeft | Qt::AlignTop,
        "Протокол составлен программой siftlab. Объём частицы — эллипсоид длина × ширина × ширина.");
    p.restore();
}

// step is the ceiling of the longer side over maxSide: 5000 × 3000 with maxSide 400 gives step 13
// and a 385 × 231 image. Each output pixel is one sampled pixel, not an average. maxSide must be
// above 0. An empty picture gives a null image, which paintReport shows as "снимок не приложен".
QImage reportThumbnail(const sift::Picture& picture, int maxSide)
{
    if (picture.empty())
        return {};
    // Every nth pixel of the 24-bit picture: a thumbnail needs no more, and huge scans stay cheap.
    const int step = std::max(1, (std::max(picture.width(), picture.height()) + maxSide - 1) / maxSide);
    QImage image((picture.width() + step - 1) / step, (picture.height() + step - 1) / step, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const sift::Colour c = picture.colourAt(x * step, y * step);
            // As the shifts read it, Colour holds red in the low byte, green next and blue in bits
            // 16–23.
            out[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    return image;
}

// The writer lives in an inner scope so that it finishes the PDF into the buffer before the bytes
// are returned. At 300 dpi, A4 is about 2480 × 3508 device units, a scale of about 1.18 in
// paintReport. writeReportPdf takes empty bytes as failure.
QByteArray reportPdf(const sift::AnalysisReport& report, const QImage& thumbnail)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(kReportTitle);
        writer.setCreator("siftlab");
        QPainter painter(&writer);
        paintReport(painter, QRectF(0, 0, writer.width(), writer.height()), report, thumbnail);
        painter.end();
    }
    return bytes;
}

// Returns an empty QString on success, otherwise a message. The path is encoded with
// QFile::encodeName into the form the file system expects.
QString writeReportPdf(const QString& path, const sift::AnalysisReport& report, const QImage& thumbnail)
{
    const QByteArray pdf = reportPdf(report, thumbnail);
    if (pdf.isEmpty())
        return "Не удалось составить протокол для " + path + ".";
    try {
        sift::writeFileAtomically(QFile::encodeName(path).toStdString(), std::string_view(pdf.constData(), pdf.size()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

bool printReport(QPrinter& printer, const sift::AnalysisReport& report, const QImage& thumbnail)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The paint rectangle is moved to (0, 0) because a QPrinter painter's coordinates start at the
    // printable area's corner unless full-page mode is set. Returns false if painting could not
    // begin or end.
    paintReport(painter,
        printer.pageLayout()
            .paintRectPixels(printer.resolution())
            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()),
        report, thumbnail);
    return painter.end();
}

} // namespace report
