#pragma once

#include <QDialog>

class QLineEdit;
namespace widgets {
class UpDown;
}

namespace histogram {

/// The filter dialog: a new maximum and a new minimum for a chart's data, each with the step its
/// arrows move by. Created once and shown for each filter.
class ChartFilterWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChartFilterWindow(QWidget* parent = nullptr);

    /// Sets the limits (the chart data's smallest and largest value in display units) and shows them
    /// in the edits.
    void prepare(double lowerLimit, double upperLimit, char decimalSeparator);

    double newMinimum() const { return m_newMinimum; }
    double newMaximum() const { return m_newMaximum; }
    double maximumStep() const { return m_maxStep; }
    double minimumStep() const { return m_minStep; }

    QLineEdit* EditMax;
    QLineEdit* EditMaxH;
    QLineEdit* EditMin;
    QLineEdit* EditMinH;
    widgets::UpDown* UMax;
    widgets::UpDown* UMaxH;
    widgets::UpDown* UMin;
    widgets::UpDown* UMinH;
    QPushButton* Button1;
    QPushButton* Button2;

    void done(int result) override;

private:
    double number(QLineEdit* edit, bool* ok) const;
    void showNumber(QLineEdit* edit, double value);

    double m_maxStep = 0.2;
    double m_minStep = 0.2;
    double m_lowerLimit = 0;
    double m_upperLimit = 0;
    double m_newMinimum = 0;
    double m_newMaximum = 0;
    char m_separator = '.';
};

} // namespace histogram
