#pragma once

#include "stats/distribution_function.h"

#include <QWidget>

class QChart;
class QLineSeries;

namespace histogram {

/// The distribution-function window: class densities with their confidence limits.
class DistributionFunctionWindow : public QWidget {
    Q_OBJECT
public:
    explicit DistributionFunctionWindow(QWidget* parent = nullptr);

    /// Replaces the three series by the points and shows the window.
    void showPoints(const std::vector<sift::DensityPoint>& points);

    QLineSeries* functionLine = nullptr; // the function
    QLineSeries* upperLimitLine = nullptr; // upper limit
    QLineSeries* lowerLimitLine = nullptr; // lower limit
    QChart* Chart1 = nullptr;

private:
    bool m_placed = false;
};

} // namespace histogram
