#include "chart_legend.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

namespace histogram {

namespace {

constexpr double kMarkerWidth = 14; // the sample of the series before its name
constexpr double kMarkerGap = 4;
constexpr double kColumnGap = 10;
constexpr double kSideMargin = 8;
const double kFontSizes[] = { 8, 7.5, 7, 6.5, 6 };
constexpr int kPlotRoom = 110; // the chart's title, the axes with their titles and a plot to see

// The name split at blanks into lines no wider than width; a single word wider than that stays
// whole on its own line (it is never cut).
QStringList wrapped(const QString& name, const QFontMetricsF& metrics, double width)
{
    QStringList lines;
    QString line;
    for (const QString& word : name.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

ChartLegend::ChartLegend(QChart* chart)
    : QGraphicsWidget(chart)
    , m_chart(chart)
    , m_chartMargins(chart->margins())
{
    setZValue(10);
    hide();
    connect(chart, &QGraphicsWidget::geometryChanged, this, &ChartLegend::layOut);
}

void ChartLegend::setSeries(const QList<QAbstractSeries*>& series)
{
    m_entries.clear();
    for (QAbstractSeries* s : series) {
        Entry e;
        e.name = s->name();
        if (auto* area = qobject_cast<QAreaSeries*>(s)) {
            e.bar = true;
            e.pen = area->pen();
            e.brush = area->brush();
        } else if (auto* line = qobject_cast<QXYSeries*>(s)) {
            e.pen = line->pen();
        }
        m_entries << e;
    }
    layOut();
}

void ChartLegend::setShown(bool shown)
{
    setVisible(shown);
    layOut();
}

void ChartLegend::layOut()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    const double width = std::max(60.0, m_chart->size().width() - 2 * kSideMargin);
    // Of every font size and column count whose column holds each word of every name, the layout
    // that takes the least height: a small window keeps as much of its plot as it can. Ties go to
    // fewer wrapped lines, then to the larger font.
    struct Layout {
        double size = kFontSizes[0];
        int columns = 1;
        double height = 1e300;
        int wraps = 0;
    } best;
    const int n = int(m_entries.size());
    for (double size : kFontSizes) {
        QFont font;
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font);
        for (int columns = 1; columns <= std::max(1, n); ++columns) {
            const double textWidth = width / columns - kMarkerWidth - kMarkerGap - kColumnGap;
            bool wordsFit = textWidth > 0;
            int lines = 0;
            int wraps = 0;
            for (int first = 0; first < n && wordsFit; first += columns) {
                int rowLines = 1;
                for (int i = first; i < std::min(n, first + columns); ++i) {
                    for (const QString& word : m_entries[i].name.split(' ', Qt::SkipEmptyParts))
                        wordsFit = wordsFit && metrics.horizontalAdvance(word) <= textWidth;
                    const int count = int(wrapped(m_entries[i].name, metrics, textWidth).size());
                    wraps += count - 1;
                    rowLines = std::max(rowLines, count);
                }
                lines += rowLines;
            }
            if (!wordsFit)
                continue;
            const double height = lines * metrics.height();
            if (height < best.height - 0.5 || (height < best.height + 0.5 && wraps < best.wraps))
                best = { size, columns, height, wraps };
        }
    }
    m_font = QFont();
    m_font.setPointSizeF(best.size);
    m_columns = best.columns;
    const QFontMetricsF metrics(m_font);
    const double columnWidth = width / m_columns;
    const double textWidth = columnWidth - kMarkerWidth - kMarkerGap - kColumnGap;
    const double lineHeight = metrics.height();
    double y = 2;
    for (int first = 0; first < n; first += m_columns) {
        int rowLines = 1;
        for (int i = first; i < std::min(n, first + m_columns); ++i) {
            Entry& e = m_entries[i];
            e.lines = wrapped(e.name, metrics, textWidth);
            rowLines = std::max(rowLines, int(e.lines.size()));
            const double x = kSideMargin + (i - first) * columnWidth + kMarkerWidth + kMarkerGap;
            e.textRect = QRectF(x, y, textWidth, lineHeight * e.lines.size());
        }
        y += rowLines * lineHeight;
    }
    const double height = n == 0 ? 0 : std::ceil(y + 2);
    // The plot gives way to the legend as far as it keeps room for the title, the axes and a
    // little plot; in a window smaller still the legend is drawn over the plot's lower part,
    // whole, rather than pushing the chart beyond its view.
    double chartHeight = m_chart->size().height();
    if (scene() && !scene()->views().isEmpty())
        chartHeight = std::min(chartHeight, double(scene()->views().first()->height()));
    const int room = std::max(0, int(chartHeight) - m_chartMargins.top() - m_chartMargins.bottom() - kPlotRoom);
    QMargins margins = m_chartMargins;
    if (isVisible())
        margins.setBottom(m_chartMargins.bottom() + std::min(int(height), room));
    if (m_chart->margins() != margins)
        m_chart->setMargins(margins);
    if (m_chart->size().height() > chartHeight + 0.5)
        m_chart->resize(m_chart->size().width(), chartHeight);
    setGeometry(QRectF(0, chartHeight - height - 2, m_chart->size().width(), height));
    update();
    m_layingOut = false;
}

void ChartLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Over the plot (in a very small window) the names stay readable.
    painter->fillRect(rect(), QColor(255, 255, 255, 220));
    painter->setFont(m_font);
    const QFontMetricsF metrics(m_font);
    for (const Entry& e : m_entries) {
        const double middle = e.textRect.top() + metrics.height() / 2;
        const QRectF sample(e.textRect.left() - kMarkerGap - kMarkerWidth, middle - 4, kMarkerWidth, 8);
        if (e.bar) {
            painter->setPen(e.pen);
            painter->setBrush(e.brush);
            painter->drawRect(sample);
        } else {
            painter->setPen(e.pen);
            painter->drawLine(QPointF(sample.left(), middle), QPointF(sample.right(), middle));
        }
        painter->setPen(Qt::black);
        for (int k = 0; k < e.lines.size(); ++k)
            painter->drawText(
                QPointF(e.textRect.left(), e.textRect.top() + k * metrics.height() + metrics.ascent()), e.lines[k]);
    }
}

} // namespace histogram
