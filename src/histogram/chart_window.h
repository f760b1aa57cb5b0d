#pragma once

#include "stats/histogram_builder.h"

#include <QMdiSubWindow>

#include <vector>

class QAction;
class QAbstractAxis;
class QAreaSeries;
class QCategoryAxis;
class QValueAxis;
class QChart;
class QLineEdit;
class QLineSeries;
class QMenu;
class QPrinter;
class QToolBar;

namespace widgets {
class UpDown;
} // namespace widgets

namespace histogram {

class ChartContext;
class ChartLegend;
class HistogramChartView;

/// A chart window: the distribution of one measured quantity as a histogram with its polygon,
/// normal curve and median, mean and mode lines, and the same for comparison data. Keeps its own
/// (possibly filtered) copy of the data. Its two tool bars live in the main window's band bar.
class ChartWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    /// number: 1 length, 2 width, 3 perimeter, 4 area, 5 light area.
    /// The context gives the units, resolution, separator, printer and data the chart follows.
    ChartWindow(ChartContext& context, int number);
    ChartContext& context() const { return m_context; }
    ~ChartWindow() override;

    int number() const { return m_number; }
    /// Slot of the main window's band bars that hosts this window's tool bars.
    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }

    /// Copies the values and comparison values (ascending), chooses a new class step and draws.
    void buildFromScratch(const std::vector<double>& values, const std::vector<double>& comparison);
    /// Draws again from the window's data with the class step of UDH.
    void redraw();

    void setChartTitle(const QString& title);
    QString chartTitle() const;
    void setBottomAxisTitle(const QString& title);
    QString bottomAxisTitle() const;

    const std::vector<double>& chartData() const { return m_data; }
    const std::vector<double>& chartComparison() const { return m_comparison; }
    const sift::ChartModel& model() const { return m_model; }
    double classStep() const;
    int decimals() const { return m_decimals; }
    double unitFactor() const;
    /// End of the left axis in percent of the plot height (99 or 100).
    int leftAxisEndPosition() const { return m_leftAxisEnd; }
    QAbstractAxis* bottomAxis() const { return m_bottomAxis; }
    QList<QMenu*> menus() const { return m_menus; }

    // Commands of the window's menu.
    void showStatisticsList(); // statistics list, modal
    void showDistributionFunction();
    void editTitle(); // title
    void filterData(); // filter
    void restoreData();
    void printWithDialog();
    void printerSetup();
    void saveChartAs();
    /// Writes the chart at its on-screen size: format "wmf", "svg" or "png". False when it cannot.
    bool saveChart(const QString& path, const QString& format, QString* error = nullptr);
    /// Prints the chart on one page of printer.
    bool printChart(QPrinter& printer);
    /// True when the point (view coordinates) lies on a bar, a point or a line of a series.
    bool seriesAt(const QPoint& viewPosition) const;

    /// Closes the window for good (the frame's close button only minimizes it).
    void destroyForm();

    QChart* Chart1;
    /// The legend drawn under the plot (the chart's own legend stays hidden).
    ChartLegend* m_legend = nullptr;
    HistogramChartView* ChartView;
    QToolBar* ToolBar1;
    QToolBar* ToolBar2;
    QLineEdit* EK;
    widgets::UpDown* UDK;
    QLineEdit* EN;
    QLineEdit* EH;
    widgets::UpDown* UDH;

    QAction* NOpen;
    QAction* NAdd;
    QAction* NComp;
    QAction* NCloseAll;
    QAction* NSave;
    QAction* NPrint;
    QAction* N8;
    QAction* NExit;
    QAction* NGist;
    QAction* NGraph;
    QAction* NNorm;
    QAction* N17;
    QAction* N18;
    QAction* NRestore;
    QAction* Nlab;
    QAction* Nleg;
    QAction* NMark;
    QAction* X1;

    QAreaSeries* dataBars;
    QLineSeries* dataNormal;
    QLineSeries* dataPolygon;
    QLineSeries* dataMedian;
    QLineSeries* dataMean;
    QLineSeries* dataMode;
    QAreaSeries* comparisonBars;
    QLineSeries* comparisonPolygon;
    QLineSeries* comparisonNormal;
    QLineSeries* comparisonMedian;
    QLineSeries* comparisonMean;
    QLineSeries* comparisonMode;
    QLineSeries* Marks; // value marks over the bars of dataBars

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createSeries();
    void createToolBars();
    void createMenus();
    void draw(double step);
    void fillSet(const sift::ChartSeriesSet& set, QAreaSeries* bars, QLineSeries* polygon, QLineSeries* normal,
        QLineSeries* median, QLineSeries* mean, QLineSeries* mode, double barWidth);
    void rebuildAxes();
    /// Legend entries for the series that have something drawn.
    void updateLegend();
    void fillCategories();
    int labelSpacing() const;
    void classStepEntered();
    /// The size distribution of the chart's values (areas as equivalent circle diameters) in a
    /// window of its own.
    void showSizeDistribution();

    ChartContext& m_context;
    int m_number;
    int m_slot = 0;
    std::vector<double> m_data;
    std::vector<double> m_comparison;
    sift::ChartModel m_model;
    int m_decimals = 2;
    bool m_histogram = true;
    bool m_polygon = false;
    bool m_normal = false;
    bool m_autoAxis = false;
    int m_leftAxisEnd = 99;
    bool m_destroying = false;
    QAbstractAxis* m_bottomAxis = nullptr; // the one of the two below that is shown
    QCategoryAxis* m_categoryAxis = nullptr; // bar labels
    QValueAxis* m_valueAxis = nullptr; // automatic numbers
    QValueAxis* m_leftAxis = nullptr;
    int m_labelEvery = 1; // every how many bars carry a label on the axis
    QList<QMenu*> m_menus;
    QString m_bottomTitle;
};

} // namespace histogram
