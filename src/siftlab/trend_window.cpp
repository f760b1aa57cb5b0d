/*
 * Shows a dialog plotting one chosen figure of a sample's analyses over time. The combo box lists
 * journal::trendFigures with each column name as item data, and every change of selection calls
 * redraw, which recomputes m_trend with journal::trendOf and rebuilds the chart's series and axes
 * from scratch. The PNG and CSV buttons write the current chart and m_trend through
 * sift::writeFileAtomically and show any exception's text in an error box.
 */
#include "trend_window.h"

#include "base/atomic_file.h"
#include "widgets/messages.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QChartView>

namespace siftlab {

namespace {
const QString kCaption = QStringLiteral("Тренд");
}

TrendWindow::TrendWindow(QString sample, std::vector<journal::Analysis> analyses, QWidget* parent)
    : QDialog(parent)
    , m_sample(std::move(sample))
    , m_analyses(std::move(analyses))
{
    setObjectName(QStringLiteral("TrendWindow"));
    setWindowTitle(QStringLiteral("Тренд: %1").arg(m_sample));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Величина:")));
    m_figure = new QComboBox;
    m_figure->setObjectName(QStringLiteral("TrendFigure"));
    for (const journal::Figure& f : journal::trendFigures())
        m_figure->addItem(QString::fromUtf8(f.caption), QString::fromLatin1(f.column));
    top->addWidget(m_figure);
    m_summary = new QLabel;
    top->addWidget(m_summary, 1);
    layout->addLayout(top);
    m_view = new QChartView(new QChart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(720, 400);
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* png = new QPushButton(QStringLiteral("Сохранить PNG..."));
    auto* csv = new QPushButton(QStringLiteral("Сохранить CSV..."));
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    buttons->addWidget(png);
    buttons->addWidget(csv);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(png, &QPushButton::clicked, this, &TrendWindow::savePng);
    connect(csv, &QPushButton::clicked, this, &TrendWindow::saveCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // currentIndexChanged fires only on a real change, so setFigure with the index already shown
    // does not redraw.
    connect(m_figure, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    redraw();
}

QString TrendWindow::figureColumn() const
{
    return m_figure->currentData().toString();
}

void TrendWindow::setFigure(int index)
{
    m_figure->setCurrentIndex(index);
}

void TrendWindow::redraw()
{
    const QString column = figureColumn();
    m_trend = journal::trendOf(m_analyses, column.toStdString());
    QChart* chart = m_view->chart();
    // Old series and axes are cleared first so each redraw starts from an empty chart.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    // No unit suffix for count and dimensionless columns (n, span, names ending in _n or sigma_ln)
    // or when there are no analyses; otherwise the first analysis decides: unit "mm" gives
    // millimetres, any other value pixels.
    const QString unit = m_analyses.empty() || column == QLatin1String("n") || column == QLatin1String("span")
            || column.endsWith(QLatin1String("_n")) || column.endsWith(QLatin1String("sigma_ln"))
        ? QString()
        : (m_analyses.front().unit == QLatin1String("mm") ? QStringLiteral(", мм") : QStringLiteral(", пикс."));
    chart->setTitle(QStringLiteral("%1: %2").arg(m_sample, m_figure->currentText()));

    auto* values = new QLineSeries;
    values->setName(m_figure->currentText());
    auto* points = new QScatterSeries;
    points->setMarkerSize(7);
    points->setName(QStringLiteral("анализы"));
    auto* outside = new QScatterSeries;
    outside->setMarkerSize(9);
    outside->setColor(Qt::red);
    outside->setName(QStringLiteral("вне границ"));
    // m_trend.outside holds indices into values; beyond turns them into a per-point flag so each
    // point goes into exactly one of the two scatter series.
    std::vector<bool> beyond(m_trend.values.size());
    for (const std::size_t i : m_trend.outside)
        beyond[i] = true;
    for (std::size_t i = 0; i < m_trend.values.size(); ++i) {
        // x is milliseconds since the epoch, the scale QDateTimeAxis works in.
        const qreal x = qreal(m_trend.times[i].toMSecsSinceEpoch());
        values->append(x, m_trend.values[i]);
        (beyond[i] ? outside : points)->append(x, m_trend.values[i]);
    }
    // With no values the time range is 0 to 1; when the first and last times coincide, an hour
    // (3600e3 ms) is added on each side so the axis still has a width.
    qreal first = 0, last = 1;
    if (!m_trend.times.empty()) {
        first = qreal(m_trend.times.front().toMSecsSinceEpoch());
        last = qreal(m_trend.times.back().toMSecsSinceEpoch());
        if (last <= first) {
            first -= 3600e3;
            last += 3600e3;
        }
    }
    auto line = [&](double y, const QString& name, Qt::PenStyle style, const QColor& colour) {
        auto* s = new QLineSeries;
        s->setName(name);
        s->append(first, y);
        s->append(last, y);
        QPen pen(colour);
        pen.setStyle(style);
        pen.setWidth(2);
        s->setPen(pen);
        return s;
    };
    QList<QAbstractSeries*> all { values, points, outside };
    if (!m_trend.values.empty()) {
        all << line(m_trend.mean, QStringLiteral("среднее"), Qt::SolidLine, QColor(0, 128, 0));
        all << line(m_trend.upper, QStringLiteral("+3σ"), Qt::DashLine, QColor(200, 0, 0));
        all << line(m_trend.lower, QStringLiteral("−3σ"), Qt::DashLine, QColor(200, 0, 0));
    }
    auto* timeAxis = new QDateTimeAxis;
    timeAxis->setFormat(QStringLiteral("dd.MM.yy HH:mm"));
    timeAxis->setTitleText(QStringLiteral("Время"));
    auto* valueAxis = new QValueAxis;
    valueAxis->setTitleText(m_figure->currentText() + unit);
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    // The value range starts from the ±3σ limits and grows to cover every value, so limits and
    // outliers stay visible. The margin is 8% of the span: low 10 and high 20 give 9.2 to 20.8. A
    // zero span uses 10% of |high| plus 1e-9, so the range never collapses.
    double low = m_trend.lower, high = m_trend.upper;
    for (const double v : m_trend.values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const double margin = high > low ? (high - low) * 0.08 : std::max(1e-9, std::abs(high) * 0.1 + 1e-9);
    // Series are added after both axes exist, since attachAxis needs axes already in the chart.
    for (QAbstractSeries* s : all) {
        chart->addSeries(s);
        s->attachAxis(timeAxis);
        s->attachAxis(valueAxis);
    }
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first)), QDateTime::fromMSecsSinceEpoch(qint64(last)));
    valueAxis->setRange(low - margin, high + margin);
    m_summary->setText(m_trend.values.empty()
            ? QStringLiteral("  нет анализов с этой величиной")
            : QStringLiteral("  анализов %1, среднее %2, σ %3, границы %4 … %5, вне границ %6")
                  .arg(m_trend.values.size())
                  .arg(m_trend.mean, 0, 'g', 5)
                  .arg(m_trend.sigma, 0, 'g', 4)
                  .arg(m_trend.lower, 0, 'g', 5)
                  .arg(m_trend.upper, 0, 'g', 5)
                  .arg(m_trend.outside.size()));
}

// The view's viewport is scaled into the whole image, so the image size sets the export
// resolution, not the window size.
QImage TrendWindow::render(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), m_view->viewport()->rect());
    return image;
}

void TrendWindow::savePng()
{
    QString selectedFilter;
    const QString path = widgets::Messages::saveFileName(this, QStringLiteral("Рисунок PNG (*.png)"), &selectedFilter);
    if (path.isEmpty())
        return;
    // The PNG is encoded into memory first so the file is written in one atomic call.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // expandedTo takes the larger size per dimension: a 720 × 400 viewport exports at 900 × 500,
    // and a 1000 × 450 one at 1000 × 500.
    render(m_view->viewport()->size().expandedTo(QSize(900, 500))).save(&buffer, "PNG");
    try {
        sift::writeFileAtomically(
            QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
    }
}

void TrendWindow::saveCsv()
{
    QString selectedFilter;
    const QString path = widgets::Messages::saveFileName(this, QStringLiteral("Файл CSV (*.csv)"), &selectedFilter);
    if (path.isEmpty())
        return;
    try {
        // The CSV is built from m_trend, so it holds the figure currently on screen.
        sift::writeFileAtomically(
            QFile::encodeName(path).toStdString(), journal::trendCsv(m_trend, figureColumn().toStdString()));
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
    }
}

} // namespace siftlab
