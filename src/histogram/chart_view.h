#pragma once

#include <QChartView>

namespace histogram {

/// The chart view of a chart window: reports double clicks and right-button presses.
class HistogramChartView : public QChartView {
    Q_OBJECT
public:
    explicit HistogramChartView(QChart* chart, QWidget* parent = nullptr);

signals:
    void doubleClicked();
    void rightPressed(const QPoint& position);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace histogram
