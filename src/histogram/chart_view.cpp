/*
 * Chart view with rubber-band zooming turned off that turns a left double click into doubleClicked
 * and a right press into rightPressed with its view position, accepting both; every other button
 * goes on to QChartView.
 */
#include "chart_view.h"

#include <QMouseEvent>

namespace histogram {

HistogramChartView::HistogramChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
{
    setRubberBand(QChartView::NoRubberBand);
}

void HistogramChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void HistogramChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit rightPressed(event->position().toPoint());
        return;
    }
    QChartView::mousePressEvent(event);
}

} // namespace histogram
