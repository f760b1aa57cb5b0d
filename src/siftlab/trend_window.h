#pragma once

#include "journal/journal.h"

#include <QDialog>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;

namespace siftlab {

/// The trend of one figure of one sample over time, as a Shewhart chart of individual values: the
/// points joined in time order, the mean as the centre line and the control limits mean ± 3 sigma
/// (sigma the sample standard deviation of the points shown); points beyond a limit are drawn red.
/// The figure is chosen in a list (x50 first); the chart is saved as PNG, its points as CSV.
class TrendWindow : public QDialog {
    Q_OBJECT
public:
    TrendWindow(QString sample, std::vector<journal::Analysis> analyses, QWidget* parent = nullptr);

    const journal::Trend& trend() const { return m_trend; }
    QString figureColumn() const;
    void setFigure(int index);
    /// The chart as a picture of the given size.
    QImage render(QSize size) const;

    void savePng();
    void saveCsv();

private:
    void redraw();

    QString m_sample;
    std::vector<journal::Analysis> m_analyses;
    journal::Trend m_trend;
    QComboBox* m_figure;
    QChartView* m_view;
    QLabel* m_summary;
};

} // namespace siftlab
