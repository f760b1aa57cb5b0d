#pragma once

#include "stats/distribution_function.h"

#include <QWidget>

class QChart;
class QLineSeries;

/// The distribution-function window: class densities with their confidence limits.
class TRasForm : public QWidget {
    Q_OBJECT
public:
    explicit TRasForm(QWidget* parent = nullptr);

    /// Replaces the three series by the points and shows the window.
    void showPoints(const std::vector<sift::DensityPoint>& points);

    QLineSeries* Series1 = nullptr; // the function
    QLineSeries* Series2 = nullptr; // upper limit
    QLineSeries* Series3 = nullptr; // lower limit
    QChart* Chart1 = nullptr;

private:
    bool m_placed = false;
};
