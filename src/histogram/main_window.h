#pragma once

#include "output/results_reader.h"

#include <QMainWindow>
#include <QPointer>
#include <QPrinter>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace widgets {
class BackgroundRun;
}

namespace histogram {

class BandSlots;
class ChartContext;
class ChartWindow;
class FileStatisticsWindow;
class ChartFilterWindow;
class ProgressWindow;
class DistributionFunctionWindow;

/// The main window of the histogram program: loads results files into the value lists, keeps one
/// chart window per measured quantity and the file statistics window, and holds the resolution
/// and unit selectors that every chart follows.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Start-up: opens path when given, else data.tmp from folder when it exists there.
    void startUp(const QString& folder, const QString& path = QString());

    /// Loads a results file (append adds its records). False when nothing was loaded.
    bool openFile(const QString& path, bool append);
    /// Reads a comparison file and rebuilds the charts with it. False when nothing changed.
    bool compareFile(const QString& path);
    /// Destroys every chart window; the data and the file statistics window stay.
    void closeAllCharts();

    void openResults();
    void addResults();
    void compareResults();
    void saveChartAs(); // file band button: saves the active chart
    void showFileStatistics();
    void resolutionChosen(int index);
    void unitsChosen(int index);

    // What the chart windows read.
    bool pixelUnits() const;
    int currentResolution() const;
    char decimalSeparator() const;
    const sift::HistogramData& data() const { return m_data; }
    ChartFilterWindow* filterWindow() const { return m_filterWindow; }
    DistributionFunctionWindow* distributionWindow() const { return m_distributionWindow; }
    ProgressWindow* progressWindow() const { return m_progressWindow; }
    /// Runs the long steps of a load (reading, statistics, sorting) on a worker thread.
    widgets::BackgroundRun& runner() const { return *m_runner; }
    FileStatisticsWindow* fileStatisticsWindow() const { return m_fileStatisticsWindow; }
    QPrinter& printer();
    bool printerChosen() const;
    void setPrinterChosen(bool chosen);
    /// What the chart windows are given: units, resolution, separator, printer, data.
    ChartContext& chartContext() const { return *m_context; }
    QString fileName() const { return m_fileName; }

    /// The chart window of chart number (1 … 5), or null.
    ChartWindow* chart(int number) const;
    /// The open chart windows.
    QList<ChartWindow*> charts() const;
    ChartWindow* activeChart() const;

    QMdiArea* MdiArea;
    QComboBox* CBPPI;
    QComboBox* CBU;
    QToolBar* Band0;
    QToolBar* Band1;
    QToolBar* Band2;
    QToolBar* Band3;
    BandSlots* CoolBar1; // first tool bars of the chart windows
    BandSlots* CoolBar3; // second tool bars of the chart windows
    QMenu* PopupMenu1;
    QMenu* FileMenu;
    QMenu* DataMenu;
    QMenu* WindowMenu;
    QAction* NOpen;
    QAction* NSaveChart;
    QAction* NExit;
    QAction* NFileStat;
    QAction* NCascade;
    QAction* NTile;

protected:
    QMenu* createPopupMenu() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createMenus();
    void createBands();
    void createChart(int number, const std::vector<double>& values, const std::vector<double>& comparison);
    void sortWithProgress(sift::ValueLists& lists);
    void selectFileResolution();
    void activated(QMdiSubWindow* window);
    void mergeMenus(ChartWindow* chart);

    sift::HistogramData m_data;
    QString m_fileName;
    ChartContext* m_context;
    std::array<QPointer<ChartWindow>, 5> m_charts;
    FileStatisticsWindow* m_fileStatisticsWindow = nullptr;
    ChartFilterWindow* m_filterWindow;
    ProgressWindow* m_progressWindow;
    widgets::BackgroundRun* m_runner;
    DistributionFunctionWindow* m_distributionWindow;
    // The merged menus belong to a chart window and die with it: tracked, never dangling.
    QList<QPointer<QAction>> m_mergedMenus;
    QAction* m_bandActions[4] = {};
};

} // namespace histogram
