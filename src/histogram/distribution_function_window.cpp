/*
 * Shows a tool window with one chart of three line series, the lower and upper confidence limits
 * and the function itself, sharing one horizontal and one vertical value axis. The constructor
 * builds and styles the series, axes and view, and sizes the window from its legend text.
 * showPoints later feeds all three series from the same density points and rescales both axes. On
 * the first showing it centres the window over its parent's top-level window, and on every call it
 * brings the window to the front.
 */
#include "distribution_function_window.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace histogram {

DistributionFunctionWindow::DistributionFunctionWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName("RasForm");
    setWindowTitle("График функции распределения");
    Chart1 = new QChart;
    Chart1->setTitle("Функция распределения");
    Chart1->setBackgroundBrush(Qt::white);
    Chart1->setDropShadowEnabled(false);
    Chart1->legend()->setAlignment(Qt::AlignBottom);

    lowerLimitLine = new QLineSeries;
    lowerLimitLine->setName("Нижний доверительный предел");
    lowerLimitLine->setPen(QPen(QColor(0, 128, 128), 1, Qt::DotLine));
    upperLimitLine = new QLineSeries;
    upperLimitLine->setName("Верхний доверительный предел");
    upperLimitLine->setPen(QPen(QColor(0, 128, 0), 1, Qt::DotLine));
    functionLine = new QLineSeries;
    functionLine->setName("Функция распределения");
    functionLine->setPen(QPen(Qt::red, 2));
    auto* x = new QValueAxis;
    x->setTitleText("Номер интервала группировки");
    x->setLabelFormat("%g");
    auto* y = new QValueAxis;
    y->setTitleText("Плотность вероятности");
    for (QValueAxis* a : { x, y })
        a->setGridLinePen(QPen(QColor(192, 192, 192), 1, Qt::SolidLine));
    Chart1->addAxis(x, Qt::AlignBottom);
    Chart1->addAxis(y, Qt::AlignLeft);
    // The order of adding sets the legend order: lower limit, upper limit, function.
    for (QLineSeries* s : { lowerLimitLine, upperLimitLine, functionLine }) {
        Chart1->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    auto* view = new QChartView(Chart1, this);
    view->setObjectName("Chart1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Wide enough for the legend's three names in one row under the chart.
    int legend = 40;
    // Example: names 200, 210 and 150 pixels wide give 40 + 240 + 250 + 190 = 720, which is wider
    // than the 560 minimum.
    for (QLineSeries* s : { lowerLimitLine, upperLimitLine, functionLine })
        legend += QFontMetrics(Chart1->legend()->font()).horizontalAdvance(s->name()) + 40;
    resize(std::max(560, legend), 440);
}

void DistributionFunctionWindow::showPoints(const std::vector<sift::DensityPoint>& points)
{
    QList<QPointF> f, up, lo;
    double ymax = 0;
    for (const sift::DensityPoint& p : points) {
        f.append({ double(p.interval), p.density });
        up.append({ double(p.interval), p.upper });
        lo.append({ double(p.interval), p.lower });
        // Only the upper limits set the vertical extent, counted from 0.
        ymax = std::max(ymax, p.upper);
    }
    functionLine->replace(f);
    upperLimitLine->replace(up);
    lowerLimitLine->replace(lo);
    const auto axes = Chart1->axes();
    // The vertical top is 5% above the highest upper limit, so 0.8 gives 0.84; with no points, or
    // ymax still 0, the range is 0 to 1.
    for (QAbstractAxis* a : axes) {
        // The horizontal range runs from 1 to the point count, at least 2, so that one point or
        // none still gives a non-empty range; ten points give 1 to 10.
        if (a->orientation() == Qt::Horizontal)
            a->setRange(1, std::max<double>(2, double(points.size())));
        else
            // A density is never negative: the axis starts at 0 even where the lower limit
            // (c − 2√c) falls below it.
            a->setRange(0, ymax > 0 ? ymax * 1.05 : 1);
    }
    // The first time, beside the window that asked rather than in the corner of the screen.
    if (!isVisible() && !m_placed && parentWidget()) {
        // m_placed keeps later showings wherever the user left the window.
        const QRect main = parentWidget()->window()->geometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
        m_placed = true;
    }
    show();
    // raise also brings an already open window to the front.
    raise();
}

} // namespace histogram
