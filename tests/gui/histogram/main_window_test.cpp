/*
 * Drives MainWindow the way a user would: start-up with a hand-off file, opening, adding and
 * comparing result files, switching units and resolution, arranging chart windows, and loading on
 * a worker thread. Each test builds its own MainWindow and then inspects its charts, bar series,
 * tool bars, menus and message texts. MessageLog from the shared header captures message boxes, so
 * failed loads can be checked without a modal dialog. Bar geometry is read back with barHeights
 * and barPositions, which step through the area series outline four points at a time.
 */
#include "histogram_test_util.h"

#include "band_slots.h"
#include "file_statistics_window.h"
#include "progress_window.h"
#include "widgets/background_run.h"

#include "stats/histogram_builder.h"

#include <QAbstractAxis>
#include <QActionEvent>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// QTEST_MAIN runs these slots in the order they are declared. Each slot creates and discards its
// own form, so no test depends on state left by another.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startUpWithoutHandOffFileShowsNothing();
    void startUpReadsHandOffFileWithFiveCharts();
    void startUpOfAnInstalledProgramReadsThePerUserFolder();
    void fourValueFileGivesFourChartsWithTheirTexts();
    void barsFollowTheCoreModel();
    void unitSwitchToMillimetres();
    void compareWithOtherColumnCountChangesNothing();
    void compareDrawsComparisonSeriesAndReportsResolution();
    void readErrorAndEmptyFileKeepTheEarlierLoad();
    void addAppendsRecordsAndFileStatisticsShowThem();
    void toolBarsOfTheActiveChartAreShown();
    void closeAllKeepsTheData();
    void openAndAddAfterActivatingEachChart();
    void cascadeAndTile();
    void largeFileOpensWithoutAWidgetPerRecord();
    void loadRunsOffTheInterfaceThreadWithTheProgressWindow();
};

// The folder passed to startUp is empty, so there is no data.tmp to read. The window comes up with
// no charts, the statistics action and window menu are disabled, and the resolution and unit boxes
// show their defaults.
void MainWindowTest::startUpWithoutHandOffFileShowsNothing()
{
    QTemporaryDir dir;
    MainWindow form;
    form.show();
    form.startUp(dir.path());
    QCOMPARE(form.windowTitle(), QString("Гистограммы 1.2 Beta 2"));
    QCOMPARE(form.charts().size(), 0);
    QVERIFY(!form.NFileStat->isEnabled());
    QVERIFY(!form.WindowMenu->isEnabled());
    QCOMPARE(form.CBPPI->currentText(), QString("600 ppi"));
    QCOMPARE(form.CBU->currentText(), QString("пикселы (пкс)"));
}

// data.tmp in the folder given to startUp is the hand-off file. startUp shows the form itself,
// because isVisible holds without a show() call. A five-value file gives one chart and one MDI
// sub-window per value.
void MainWindowTest::startUpReadsHandOffFileWithFiveCharts()
{
    QTemporaryDir dir;
    QFile::copy(fixture("groats5.txt"), dir.filePath("data.tmp"));
    MainWindow form;
    form.startUp(dir.path());
    QVERIFY(form.isVisible());
    QCOMPARE(form.charts().size(), 5);
    QCOMPARE(form.MdiArea->subWindowList().size(), 5);
    // fileName reports the hand-off path itself, and the statistics action becomes usable once
    // data is loaded.
    QCOMPARE(form.fileName(), dir.filePath("data.tmp"));
    QVERIFY(form.NFileStat->isEnabled());
    QVERIFY(form.WindowMenu->isEnabled());
    // data.tmp is neither changed nor deleted.
    QVERIFY(QFile::exists(dir.filePath("data.tmp")));
    QCOMPARE(form.chart(5)->windowTitle(), QString("График 5 - Распределение по площади (светл.)"));
    QCOMPARE(form.chart(5)->bottomAxisTitle(), QString("Площадь (светл.) частиц, пкс"));
    // A file named at start is opened instead.
    MainWindow other;
    other.startUp(dir.path(), fixture("flour4.txt"));
    QCOMPARE(other.charts().size(), 4);
}

// Installed where no file can be created (here /proc), the programs hand over in
// $XDG_DATA_HOME/siftlab.
void MainWindowTest::startUpOfAnInstalledProgramReadsThePerUserFolder()
{
    QTemporaryDir home;
    // The variable is set before the form exists and cleared right after startUp, so only this
    // start-up looks in the temporary per-user folder.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QVERIFY(QDir(home.path()).mkpath("siftlab"));
    const QString handOff = QDir(home.path()).filePath("siftlab/data.tmp");
    QVERIFY(QFile::copy(fixture("groats5.txt"), handOff));
    MainWindow form;
    form.startUp("/proc");
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(form.charts().size(), 5);
    QCOMPARE(form.fileName(), handOff);
}

// A file with four values per record gives exactly four charts. chart(5) is null rather than an
// empty window.
void MainWindowTest::fourValueFileGivesFourChartsWithTheirTexts()
{
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("flour4.txt"), false));
    QCOMPARE(form.charts().size(), 4);
    QVERIFY(!form.chart(5));
    const char* captions[] = { "График 1 - Распределение по длине", "График 2 - Распределение по ширине",
        "График 3 - Распределение по периметру", "График 4 - Распределение по площади" };
    const char* titles[] = { "Распределение по длине", "Распределение по ширине", "Распределение по периметру",
        "Распределение по площади" };
    const char* axes[] = { "Длина частиц, пкс", "Ширина, пкс", "Периметр, пкс", "Площадь, пкс" };
    // Captions, chart titles and bottom axis titles are checked per chart number, at index n - 1
    // of the arrays above.
    for (int n = 1; n <= 4; ++n) {
        ChartWindow* c = form.chart(n);
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QString(captions[n - 1]));
        QCOMPARE(c->chartTitle(), QString(titles[n - 1]));
        QCOMPARE(c->bottomAxisTitle(), QString(axes[n - 1]));
        QCOMPARE(c->bottomAxis()->titleText(), QString(axes[n - 1]));
        // Each chart carries a single vertical axis, titled with the percentage unit.
        const auto vertical = c->Chart1->axes(Qt::Vertical);
        QCOMPARE(vertical.size(), 1);
        QCOMPARE(vertical[0]->titleText(), QString("Частота, %"));
        QCOMPARE(c->dataBars->name(), QString("Гистограмма распределения"));
    }
    // Charts were created 4, 3, 2, 1: chart 4 holds slot 0, chart 1 slot 3.
    QCOMPARE(form.chart(4)->slot(), 0);
    QCOMPARE(form.chart(1)->slot(), 3);
    // The charts were built from the sorted lists.
    const auto& length = form.chart(1)->chartData();
    QVERIFY(std::is_sorted(length.begin(), length.end()));
    // flour4.txt holds 60 records, and chart 1 gets one value per record.
    QCOMPARE(length.size(), std::size_t(60));
    // The chart's data must equal the loaded value list element by element, not only share its
    // order.
    QCOMPARE(form.chart(3)->chartData(), form.data().values[3]);
}

// For every chart, the class step, class count, bar heights and marker lines are recomputed from
// the chart's own sorted data and compared with what the window shows.
void MainWindowTest::barsFollowTheCoreModel()
{
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    for (ChartWindow* c : form.charts()) {
        const auto& data = c->chartData();
        // The window must use the same class step that sift::chooseClassStep picks for the data.
        const double h = sift::chooseClassStep(data);
        QCOMPARE(c->classStep(), h);
        // EN shows trunc((max - min) / h). For example, values from 50 to 65 with h = 2 give
        // trunc(7.5) = 7.
        QCOMPARE(c->EN->text(), QString::number(long(std::trunc((data.back() - data.front()) / h))));
        QCOMPARE(c->EH->text(), QString::number(h) + " пкс");
        // One bar per class plus the closing bar; heights are percentages of the values.
        const QList<double> heights = barHeights(c->dataBars);
        const auto& counts = c->model().classCounts;
        QCOMPARE(heights.size(), qsizetype(counts.size() + 1));
        double total = 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Each height is a percentage of all values. For example, 15 of 150 values in a class
            // gives a bar of 10.
            QCOMPARE(heights[qsizetype(i)], 100.0 * double(counts[i]) / double(data.size()));
            total += heights[qsizetype(i)];
        }
        // The closing bar has zero height, and the class heights together sum to 100 within
        // rounding.
        QCOMPARE(heights.last(), 0.0);
        QVERIFY(std::fabs(total - 100) < 1e-9);
        // The first bar starts at the smallest value, not at a rounded boundary.
        QCOMPARE(barPositions(c->dataBars).first(), data.front());
        // Median, mean and mode lines are drawn whatever the flags.
        QCOMPARE(c->dataMedian->count(), 2);
        QCOMPARE(c->dataMean->count(), 2);
        QCOMPARE(c->dataMode->count(), 2);
        // The polygon and the comparison series stay empty because no comparison file was loaded.
        QCOMPARE(c->dataPolygon->count(), 0);
        QCOMPARE(c->comparisonBars->upperSeries()->count(), 0);
    }
}

void MainWindowTest::unitSwitchToMillimetres()
{
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    ChartWindow* length = form.chart(1);
    ChartWindow* area = form.chart(4);
    const QList<double> pixelX = barPositions(length->dataBars);
    const QList<double> areaX = barPositions(area->dataBars);
    const double step = length->classStep();

    // The resolution alone changes nothing while the charts show pixels.
    form.CBPPI->setCurrentIndex(2);
    // Index 2 is the resolution whose millimetre factor is 25.4 / 1200, as the checks below show.
    form.resolutionChosen(2);
    QCOMPARE(barPositions(length->dataBars), pixelX);

    form.CBU->setCurrentIndex(1);
    form.unitsChosen(1);
    QVERIFY(!form.pixelUnits());
    QCOMPARE(length->bottomAxisTitle(), QString("Длина частиц, мм"));
    QCOMPARE(form.chart(2)->bottomAxisTitle(), QString("Ширина частиц, мм"));
    QCOMPARE(area->bottomAxisTitle(), QString("Площадь частиц, кв.мм"));
    QCOMPARE(form.chart(5)->bottomAxisTitle(), QString("Площадь (светл.) частиц, кв.мм"));
    // One pixel at 1200 ppi is 25.4 / 1200 mm, about 0.0212 mm. Lengths scale by f and areas by f
    // squared, so 120 px becomes 2.54 mm.
    const double f = 25.4 / 1200;
    const QList<double> mmX = barPositions(length->dataBars);
    QCOMPARE(mmX.size(), pixelX.size());
    for (qsizetype i = 0; i < mmX.size(); ++i) {
        QVERIFY(std::fabs(mmX[i] - pixelX[i] * f) < 1e-12);
        QVERIFY(std::fabs(barPositions(area->dataBars)[i] - areaX[i] * f * f) < 1e-12);
    }
    // Class boundaries in pixels do not change; the step field shows millimetres.
    QCOMPARE(length->classStep(), step);
    QVERIFY(length->EH->text().endsWith(" мм"));
    // Bar labels round millimetres to two decimals. For example, 0.12345 mm gives
    // nearbyint(12.345) / 100 = 0.12.
    QCOMPARE(QString::fromStdString(length->model().data.bars[1].label),
        QString::number(std::nearbyint(pixelX[1] * f * 100) / 100));

    // In millimetres the resolution selector rescales at once.
    form.CBPPI->setCurrentIndex(1);
    form.resolutionChosen(1);
    // Index 1 is 600 ppi, so positions now scale by 25.4 / 600, twice the earlier factor.
    QVERIFY(std::fabs(barPositions(length->dataBars)[1] - pixelX[1] * 25.4 / 600) < 1e-12);

    // The decimals arrows act only in millimetres.
    length->UDK->click(true);
    // One click on the up arrow in millimetres gives 3 decimals.
    QCOMPARE(length->decimals(), 3);
    form.CBU->setCurrentIndex(0);
    form.unitsChosen(0);
    QCOMPARE(length->bottomAxisTitle(), QString("Длина частиц, пкс"));
    QCOMPARE(form.chart(2)->bottomAxisTitle(), QString("Ширина частиц, пкс"));
    // In pixels the arrow still changes the EK text to 4, but decimals() stays at 3 and the bars
    // return to the unscaled pixel positions.
    length->UDK->click(true);
    QCOMPARE(length->EK->text(), QString("4"));
    QCOMPARE(length->decimals(), 3);
    QCOMPARE(barPositions(length->dataBars), pixelX);

    // A new load goes back to pixels and the file resolution.
    form.CBU->setCurrentIndex(1);
    form.unitsChosen(1);
    form.CBPPI->setCurrentIndex(3);
    form.resolutionChosen(3);
    // Even after millimetres and another resolution were chosen, the new load resets the unit box
    // to index 0 and the resolution to the file's 600 ppi.
    QVERIFY(form.openFile(fixture("flour4.txt"), false));
    QVERIFY(form.pixelUnits());
    QCOMPARE(form.CBU->currentIndex(), 0);
    QCOMPARE(form.CBPPI->currentText(), QString("600 ppi"));
}

void MainWindowTest::compareWithOtherColumnCountChangesNothing()
{
    MessageLog log;
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    // compare4.txt has four values per record against five open. compareFile returns false and
    // shows one message with an empty title, whose text starts with the ColCount key.
    QVERIFY(!form.compareFile(fixture("compare4.txt")));
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts[0].startsWith("ColCount\nЗначений в записи в файле сравнения 4, в открытых данных 5:"));
    QVERIFY(log.texts[0].contains("«Файл сравнения (*.txt)»"));
    QCOMPARE(log.titles, QStringList { QString() });
    // The rejected comparison leaves no comparison bars and keeps the open data's five columns.
    QCOMPARE(form.chart(1)->comparisonBars->upperSeries()->count(), 0);
    QCOMPARE(form.data().columnCount, 5);
    // An ordinary results file: its first record is the header.
    log.texts.clear();
    QVERIFY(!form.compareFile(fixture("groats5.txt")));
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts[0].startsWith("ColCount\n"));
}

void MainWindowTest::compareDrawsComparisonSeriesAndReportsResolution()
{
    MessageLog log;
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    // The comparison succeeds, but its 1200 ppi differs from the open 600 ppi. One DPI message
    // reports this, and the form switches to the comparison file's resolution.
    QVERIFY(form.compareFile(fixture("compare5.txt")));
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts[0].startsWith("DPI\nРазрешение в файле сравнения 1200 ppi, у открытых данных 600 ppi:"));
    QCOMPARE(form.currentResolution(), 1200);
    QCOMPARE(form.CBPPI->currentText(), QString("1200 ppi"));
    for (ChartWindow* c : form.charts()) {
        // compare5.txt gives each chart 80 sorted comparison values.
        QCOMPARE(c->chartComparison().size(), std::size_t(80));
        QVERIFY(std::is_sorted(c->chartComparison().begin(), c->chartComparison().end()));
        QVERIFY(c->comparisonBars->upperSeries()->count() > 0);
        QCOMPARE(c->comparisonMedian->count(), 2);
        // Comparison classes start at the chart data's smallest value.
        QCOMPARE(barPositions(c->comparisonBars).first(), c->chartData().front());
    }
    // Opening a file again drops the comparison series.
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    QCOMPARE(form.chart(1)->comparisonBars->upperSeries()->count(), 0);
    // The resolution set by the comparison is still 1200 ppi after the reopen.
    QCOMPARE(form.CBPPI->currentText(), QString("1200 ppi"));
}

void MainWindowTest::readErrorAndEmptyFileKeepTheEarlierLoad()
{
    MessageLog log;
    QTemporaryDir dir;
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("flour4.txt"), false));
    ChartWindow* before = form.chart(1);
    FileStatisticsWindow* stats = form.fileStatisticsWindow();
    // The second record's first token, x1,5, is not a number. The whole load fails and the message
    // quotes that token.
    QVERIFY(!form.openFile(writeFile(dir, "word.txt", "1 2 3 4 \r\nx1,5 2 3 4 \r\n"), false));
    QCOMPARE(log.texts.size(), 1);
    QVERIFY(log.texts[0].contains("«x1,5»"));
    // An empty file is rejected with its own message.
    QVERIFY(!form.openFile(fixture("empty.txt"), false));
    QCOMPARE(log.texts.size(), 2);
    QVERIFY(log.texts[1].contains("не содержит результатов"));
    // A file with only blanks and line ends is rejected even when appending.
    QVERIFY(!form.openFile(writeFile(dir, "blank.txt", " \r\n\r\n"), true));
    // After the three failed loads, the same chart and statistics window objects are still in
    // place and the earlier 60 records remain.
    QCOMPARE(form.chart(1), before);
    QCOMPARE(form.fileStatisticsWindow(), stats);
    QCOMPARE(form.charts().size(), 4);
    QCOMPARE(form.data().recordCount(), std::size_t(60));
}

void MainWindowTest::addAppendsRecordsAndFileStatisticsShowThem()
{
    QTemporaryDir dir;
    MainWindow form;
    form.show();
    // a.txt gives two records, and b.txt is appended with two more.
    QVERIFY(form.openFile(writeFile(dir, "a.txt", "30 10 200 80 \r\n5 4 15 18 \r\n"), false));
    QVERIFY(form.openFile(writeFile(dir, "b.txt", "9 3 20 22 \r\n7 2 11 19 \r\n"), true));
    // Chart 1 merges both loads and sorts them: lengths 30, 5 and 9, 7 become 5, 7, 9, 30.
    QCOMPARE(form.chart(1)->chartData(), (std::vector<double> { 5, 7, 9, 30 }));
    form.showFileStatistics();
    FileStatisticsWindow* stats = form.fileStatisticsWindow();
    QVERIFY(stats->isVisible());
    // The statistics window is titled with the last file loaded.
    QCOMPARE(stats->windowTitle(), dir.filePath("b.txt"));
    auto* model = stats->Grid1->model();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QString("Площадь (светл.)"));
    // The earlier records come sorted by the earlier load, the added ones in file order.
    QStringList lengths;
    for (int r = 0; r < 4; ++r)
        lengths << model->index(r, 1).data().toString();
    QCOMPARE(lengths, (QStringList { "5", "30", "9", "7" }));
    // Column 0 numbers the records from 1, so row 3 shows 4.
    QCOMPARE(model->index(3, 0).data().toString(), QString("4"));
    QCOMPARE(model->index(0, 5).data().toString(), QString());
    // Grid2 row 0 describes the first value: maximum 30, minimum 5, then the truncated mean.
    QCOMPARE(stats->Grid2->item(0, 0)->text(), QString("30"));
    QCOMPARE(stats->Grid2->item(0, 1)->text(), QString("5"));
    QCOMPARE(stats->Grid2->item(0, 2)->text(), QString("12")); // 51 / 4 truncated
    // Grid2 has no item in row 4 for this four-value load, and Grid3 counts the 4 records.
    QVERIFY(!stats->Grid2->item(4, 0));
    QCOMPARE(stats->Grid3->item(0, 0)->text(), QString("4"));
}

void MainWindowTest::toolBarsOfTheActiveChartAreShown()
{
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    for (ChartWindow* c : form.charts()) {
        form.MdiArea->setActiveSubWindow(c);
        QCOMPARE(form.activeChart(), c);
        // Each chart's two tool bars sit in CoolBar1 and CoolBar3 at the chart's slot index. Only
        // that slot is visible while the chart is active.
        QCOMPARE(form.CoolBar1->barAt(c->slot()), c->ToolBar1);
        QCOMPARE(form.CoolBar3->barAt(c->slot()), c->ToolBar2);
        for (int s = 0; s < 5; ++s) {
            QCOMPARE(form.CoolBar1->slotVisible(s), s == c->slot());
            QCOMPARE(form.CoolBar3->slotVisible(s), s == c->slot());
        }
        // The chart's menus replace the main "Файл" menu.
        QStringList titles;
        for (QAction* a : form.menuBar()->actions())
            if (a->isVisible())
                titles << a->text();
        // The visible menu bar entries must be exactly these five, in this order.
        QCOMPARE(titles, (QStringList { "Файл", "График", "Вид", "Данные", "Окно" }));
        QVERIFY(!form.FileMenu->menuAction()->isVisible());
    }
    // The popup hides bands; the file band stays.
    QMenu* popup = form.PopupMenu1;
    // The popup has four actions, and action 1 controls Band1.
    QCOMPARE(popup->actions().size(), 4);
    QCOMPARE(popup->actions()[1]->text(), QString("Единицы измерения"));
    popup->actions()[1]->trigger();
    QVERIFY(form.Band1->isHidden());
    popup->actions()[0]->trigger();
    // Triggering action 0 leaves Band0 shown and its action checked.
    QVERIFY(!form.Band0->isHidden());
    QVERIFY(popup->actions()[0]->isChecked());
}

void MainWindowTest::closeAllKeepsTheData()
{
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    // closeAllCharts removes every chart and sub-window, but the 150 loaded records remain. File
    // statistics stay available and the main file menu returns.
    form.closeAllCharts();
    QCOMPARE(form.charts().size(), 0);
    QCOMPARE(form.MdiArea->subWindowList().size(), 0);
    QCOMPARE(form.data().recordCount(), std::size_t(150));
    QVERIFY(form.NFileStat->isEnabled());
    QVERIFY(form.FileMenu->menuAction()->isVisible());
    // The frame's close button only minimizes a chart window.
    QVERIFY(form.openFile(fixture("flour4.txt"), false));
    ChartWindow* c = form.chart(2);
    c->close();
    QVERIFY(c->isMinimized());
    // A minimized chart still counts among the form's charts.
    QCOMPARE(form.charts().size(), 4);
}

void MainWindowTest::cascadeAndTile()
{
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    // Only overlaps wider and taller than one pixel count, so tiled windows that share an edge do
    // not.
    auto overlap = [&] {
        const QRect r = form.chart(1)->geometry().intersected(form.chart(2)->geometry());
        return r.width() > 1 && r.height() > 1;
    };
    QVERIFY(!overlap()); // tiled after the load
    form.NCascade->trigger();
    QVERIFY(overlap());
    form.NTile->trigger();
    QVERIFY(!overlap());
}

// Closing the charts of the earlier load activates the charts still open one after another; the
// menus merged from one of them must not outlive it (a removed action was then used after its
// chart had freed it). Every menu the menu bar takes during a load belongs to a chart that lives on.
void MainWindowTest::openAndAddAfterActivatingEachChart()
{
    // Each menu the menu bar gets during a load is recorded through a QPointer. A QPointer becomes
    // null when its menu is destroyed, so a null entry afterwards means a merged menu belonged to
    // a chart freed during the load.
    struct MergedMenus : QObject {
        QList<QPointer<QMenu>> added;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ActionAdded)
                if (QMenu* menu = static_cast<QActionEvent*>(e)->action()->menu())
                    added << menu;
            // Returning false lets the menu bar handle every event as usual.
            return false;
        }
    };
    MainWindow form;
    form.show();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    for (int number = 1; number <= 5; ++number) {
        // Each of the five charts is made active before both a replacing load and an appending
        // load, ten loads in all.
        for (bool append : { false, true }) {
            form.MdiArea->setActiveSubWindow(form.chart(number));
            QCOMPARE(form.activeChart(), form.chart(number));
            MergedMenus merged;
            // The filter is installed only around openFile, so only menus merged during that load
            // are recorded.
            form.menuBar()->installEventFilter(&merged);
            QVERIFY(form.openFile(fixture("groats5.txt"), append));
            form.menuBar()->removeEventFilter(&merged);
            QCOMPARE(form.charts().size(), 5);
            for (const QPointer<QMenu>& menu : merged.added)
                QVERIFY2(menu, qPrintable(QString("chart %1: a closed chart's menu was merged").arg(number)));
            // The menu bar holds the menus of one living chart (or the main "Файл" menu).
            const QList<QAction*> bar = form.menuBar()->actions();
            // The main file menu's action appears exactly once, even when it is hidden.
            QCOMPARE(bar.count(form.FileMenu->menuAction()), 1);
            ChartWindow* active = form.activeChart();
            for (ChartWindow* c : form.charts())
                for (QMenu* m : c->menus())
                    QCOMPARE(bar.contains(m->menuAction()), c == active);
        }
    }
}

void MainWindowTest::largeFileOpensWithoutAWidgetPerRecord()
{
    QTemporaryDir dir;
    QByteArray text;
    // The 200000 four-value records cycle with periods 300, 200, 5000 and 900. No record is longer
    // than 24 bytes, which the reserve allows for.
    const int records = 200000;
    text.reserve(records * 24);
    for (int i = 0; i < records; ++i)
        text += QByteArray::number(5 + i % 300) + ' ' + QByteArray::number(3 + i % 200) + ' '
            + QByteArray::number(40 + i % 5000) + ' ' + QByteArray::number(20 + i % 900) + " \r\n";
    const QString path = writeFile(dir, "large.txt", text);
    MainWindow form;
    form.show();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(form.openFile(path, false));
    form.showFileStatistics();
    // Processing pending events lets the statistics window finish its work before the time is
    // read.
    QApplication::processEvents();
    // Opening plus statistics must finish within 20 s. On failure the message gives the elapsed
    // milliseconds.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    FileStatisticsWindow* stats = form.fileStatisticsWindow();
    QCOMPARE(stats->Grid1->model()->rowCount(), records);
    // The last row's length is 5 + 199999 % 300 = 5 + 199 = 204.
    QCOMPARE(stats->Grid1->model()->index(records - 1, 1).data().toString(), QString::number(5 + (records - 1) % 300));
    // Fewer than 200 child widgets for 200000 rows shows that records are not turned into widgets.
    QVERIFY(stats->findChildren<QWidget*>().size() < 200);
    QCOMPARE(stats->Grid3->item(0, 0)->text(), QString::number(records));
}

// The statistics and the sort of a load run on a worker: the worker is held at each of its poll
// points while the interface thread, still serving its events, looks at the progress window and
// presses a key, which no window may get while the load goes on.
void MainWindowTest::loadRunsOffTheInterfaceThreadWithTheProgressWindow()
{
    MainWindow form;
    form.show();
    std::atomic<int> polls { 0 };
    std::atomic<int> seen { 0 };
    // DirectConnection runs the lambda on the worker at each poll. The lambda numbers the poll,
    // then sleeps in 1 ms steps until the interface thread has marked it seen, for at most 10000
    // steps.
    const QMetaObject::Connection hold = QObject::connect(
        &form.runner(), &widgets::BackgroundRun::polled, &form.runner(),
        [&](long) {
            const int n = ++polls;
            for (int i = 0; i < 10000 && seen.load() < n; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        Qt::DirectConnection);
    // Counts key presses reaching the form without consuming them.
    struct KeyCounter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            keys += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    form.installEventFilter(&counter);
    ProgressWindow* progress = form.progressWindow();
    QStringList heldCaptions;
    QTimer look;
    look.setInterval(1);
    // Runs every 1 ms. It acts only when a poll waits unseen while the runner is busy and the
    // progress window is visible. It records each new caption once, clicks a key, then releases
    // the worker by updating seen.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (polls.load() <= seen.load() || !form.runner().busy() || !progress->isVisible())
            return;
        if (heldCaptions.isEmpty() || heldCaptions.back() != progress->windowTitle())
            heldCaptions << progress->windowTitle();
        QTest::keyClick(&form, Qt::Key_A);
        seen = polls.load();
    });
    QList<QPair<QString, int>> bar;
    // Each progress bar value is recorded together with the caption at that moment.
    QObject::connect(progress->findChild<QProgressBar*>(), &QProgressBar::valueChanged,
        [&](int value) { bar << qMakePair(progress->windowTitle(), value); });
    look.start();
    QVERIFY(form.openFile(fixture("groats5.txt"), false));
    look.stop();
    // Disconnecting stops later polls of the shared runner from being held.
    QObject::disconnect(hold);

    // The worker was held in exactly two phases, saving and then sorting, and no key press reached
    // the form.
    QCOMPARE(heldCaptions, QStringList({ "Сохранение данных...", "Сортировка данных..." }));
    QCOMPARE(counter.keys, 0);
    // Saving reaches 100, and the last value recorded is the sort at 100.
    QVERIFY(bar.contains(qMakePair(QString("Сохранение данных..."), 100)));
    QCOMPARE(bar.back(), qMakePair(QString("Сортировка данных..."), 100));
    // When openFile returns, the progress window is hidden and the runner idle.
    QVERIFY(!progress->isVisible());
    QVERIFY(!form.runner().busy());
    QCOMPARE(form.charts().size(), 5);
    // The sorted lists are the program's once the load is back.
    const auto& lengths = form.data().values[0];
    QVERIFY(std::is_sorted(lengths.begin(), lengths.end()));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
