#pragma once

#include "output/measure_columns.h"
#include "output/results_reader.h"

#include <QObject>
#include <QPrinter>

class QWidget;

namespace histogram {

class ChartFilterWindow;
class DistributionFunctionWindow;

/// What the chart windows share with the program around them, passed in when they are created:
/// the units and scan resolution the charts follow, the decimal separator, the printer, the loaded
/// data, the filter and distribution-function windows. The main window owns it and keeps it
/// current; unitsChanged() and resolutionChanged() tell the charts to draw again. The chart
/// windows' own file commands go out as the requests below, which the main window answers.
class ChartContext : public QObject {
    Q_OBJECT
public:
    explicit ChartContext(QObject* parent = nullptr);

    bool pixelUnits() const { return m_pixelUnits; }
    int resolution() const { return m_resolution; }
    /// Sets units and resolution; the main window then emits the signal of what changed.
    void setUnits(bool pixels, int dpi);

    /// The system's decimal separator when it is one ASCII character, else '.'.
    char decimalSeparator() const;

    QPrinter& printer() { return m_printer; }
    bool printerChosen() const { return m_printerChosen; }
    void setPrinterChosen(bool chosen) { m_printerChosen = chosen; }

    const sift::HistogramData* data = nullptr;
    /// Every particle's length, width and area in pixels, in file order, pairs kept: the value lists
    /// are sorted each on its own after a load, which loses which width belongs to which length. The
    /// sieve table and the analysis report read these. Empty before the first load.
    sift::MeasureColumns particles;
    /// The path of the file last loaded (data.tmp for the hand-off from siftlab).
    QString fileName;
    ChartFilterWindow* filterWindow = nullptr;
    DistributionFunctionWindow* distributionWindow = nullptr;
    /// The parent of the statistics list windows.
    QWidget* dialogParent = nullptr;

Q_SIGNALS:
    void unitsChanged();
    void resolutionChanged();
    void openResultsRequested();
    void addResultsRequested();
    void compareResultsRequested();
    void closeAllChartsRequested();
    void exitRequested();

private:
    bool m_pixelUnits = true;
    int m_resolution = 600;
    QPrinter m_printer { QPrinter::HighResolution };
    bool m_printerChosen = false;
};

} // namespace histogram
