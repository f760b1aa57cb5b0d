/*
 * Holds the loaded measurement data and hosts the chart windows in an MDI area, sharing the data,
 * units, resolution and printer with every chart through one ChartContext. openFile reads and
 * parses a results file on the background runner and merges it into the data. It keeps the
 * particle values in file order in the context, rebuilds the file statistics window, sorts the
 * lists and creates up to five charts. compareFile loads comparison lists and rebuilds the
 * existing charts. Each chart has a slot whose two tool bars sit in the bands, and activating a
 * chart shows its tool bars and merges its menus into the menu bar.
 */
#include "main_window.h"

#include "band_slots.h"
#include "chart_context.h"
#include "chart_filter_window.h"
#include "chart_window.h"
#include "distribution_function_window.h"
#include "file_statistics_window.h"
#include "progress_window.h"
#include "widgets/background_run.h"
#include "widgets/handoff_folder.h"
#include "widgets/messages.h"

#include "stats/chart_kind.h"
#include "stats/file_stats.h"
#include "stats/value_sort.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <algorithm>

namespace histogram {

namespace {
const char* const kOpenFilter = "Текстовый файл (*.txt);;Все файлы (*)";
const char* const kProgramTitle = "Гистограммы";
// Index i matches item i of the resolution box: 300, 600, 1200 and 2400 ppi.
const int kResolutions[] = { 300, 600, 1200, 2400 };
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_context(new ChartContext(this))
{
    setObjectName("MainForm");
    setWindowTitle("Гистограммы 1.2 Beta 2");
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName("MdiArea");
    MdiArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(MdiArea);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::activated);
    // createMenus needs MdiArea for the window commands, and createBands reuses the Open action
    // made in createMenus, so this order must hold.
    createMenus();
    createBands();
    m_filterWindow = new ChartFilterWindow(this);
    m_progressWindow = new ProgressWindow(this);
    m_runner = new widgets::BackgroundRun(this);
    m_distributionWindow = new DistributionFunctionWindow(this);
    // The context reads the data through this pointer; the data lives as long as the window.
    m_context->data = &m_data;
    m_context->filterWindow = m_filterWindow;
    m_context->distributionWindow = m_distributionWindow;
    m_context->dialogParent = this;
    connect(m_context, &ChartContext::openResultsRequested, this, &MainWindow::openResults);
    connect(m_context, &ChartContext::addResultsRequested, this, &MainWindow::addResults);
    connect(m_context, &ChartContext::compareResultsRequested, this, &MainWindow::compareResults);
    // Queued, so the charts are destroyed, or the window closed, only after the emitting call has
    // returned to the event loop.
    connect(m_context, &ChartContext::closeAllChartsRequested, this, &MainWindow::closeAllCharts, Qt::QueuedConnection);
    connect(m_context, &ChartContext::exitRequested, this, &QWidget::close, Qt::QueuedConnection);
    resize(1024, 720);
}

MainWindow::~MainWindow()
{
    // The charts are torn down while the bands and menu bar they touch still exist.
    closeAllCharts();
}

void MainWindow::createMenus()
{
    FileMenu = menuBar()->addMenu("Файл");
    NOpen = FileMenu->addAction("Открыть...", this, &MainWindow::openResults);
    NOpen->setObjectName("NOpen");
    FileMenu->addSeparator();
    NExit = FileMenu->addAction("Выход", this, &QWidget::close);
    NExit->setObjectName("NExit");
    DataMenu = menuBar()->addMenu("Данные");
    NFileStat = DataMenu->addAction("Статистика файла", this, &MainWindow::showFileStatistics);
    NFileStat->setObjectName("NFileStat");
    // openFile enables this, and the window menu below, once a file has loaded.
    NFileStat->setEnabled(false);
    WindowMenu = menuBar()->addMenu("Окно");
    NCascade = WindowMenu->addAction("Каскадом", MdiArea, &QMdiArea::cascadeSubWindows);
    NCascade->setObjectName("NCascade");
    NTile = WindowMenu->addAction("Упорядочить", MdiArea, &QMdiArea::tileSubWindows);
    NTile->setObjectName("NTile");
    WindowMenu->setEnabled(false);
    WindowMenu->menuAction()->setEnabled(false);
}

void MainWindow::createBands()
{
    Band0 = addToolBar("Работа с файлами");
    Band0->setObjectName("Band0");
    NSaveChart = new QAction("Сохранить график...", this);
    NSaveChart->setObjectName("NSaveChart");
    connect(NSaveChart, &QAction::triggered, this, &MainWindow::saveChartAs);
    Band0->addAction(NOpen);
    Band0->addAction(NSaveChart);

    Band1 = addToolBar("Единицы измерения");
    Band1->setObjectName("Band1");
    CBPPI = new QComboBox(Band1);
    CBPPI->setObjectName("CBPPI");
    CBPPI->setToolTip("Разрешающая способность (пикселей на дюйм)");
    CBPPI->addItems({ "300 ppi", "600 ppi", "1200 ppi", "2400 ppi" });
    // Index 1, 600 ppi, until a file's resolution is selected.
    CBPPI->setCurrentIndex(1);
    CBU = new QComboBox(Band1);
    CBU->setObjectName("CBU");
    CBU->setToolTip("Единицы измерения");
    CBU->addItems({ "пикселы (пкс)", "миллиметры (мм)" });
    Band1->addWidget(CBPPI);
    Band1->addWidget(CBU);
    // activated fires only on a user's choice, so the setCurrentIndex calls in openFile and
    // compareFile do not reach these slots.
    connect(CBPPI, &QComboBox::activated, this, &MainWindow::resolutionChosen);
    connect(CBU, &QComboBox::activated, this, &MainWindow::unitsChosen);

    addToolBarBreak();
    Band2 = addToolBar("Настройка графика");
    Band2->setObjectName("Band2");
    CoolBar3 = new BandSlots(Band2);
    CoolBar3->setObjectName("CoolBar3");
    Band2->addWidget(CoolBar3);
    Band3 = addToolBar("Данные гистограммы");
    Band3->setObjectName("Band3");
    CoolBar1 = new BandSlots(Band3);
    CoolBar1->setObjectName("CoolBar1");
    Band3->addWidget(CoolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QToolBar* bands[] = { Band0, Band1, Band2, Band3 };
    // Each band gets a check action in PopupMenu1, and the action is kept in m_bandActions for
    // createPopupMenu.
    for (int i = 0; i < 4; ++i) {
        bands[i]->setMovable(false);
        QAction* a = PopupMenu1->addAction(bands[i]->windowTitle());
        a->setCheckable(true);
        a->setChecked(true);
        QToolBar* band = bands[i];
        connect(a, &QAction::toggled, this, [band, a, i](bool on) {
            // The file band cannot be hidden.
            if (i == 0 && !on) {
                // Checking the action again sends toggled(true), which only shows the band.
                a->setChecked(true);
                return;
            }
            band->setVisible(on);
        });
        m_bandActions[i] = a;
    }
}

// QMainWindow asks for this menu for its context menu; each call builds a new menu.
QMenu* MainWindow::createPopupMenu()
{
    // QMainWindow deletes the menu it gets; hand it a copy that shares the check actions.
    auto* menu = new QMenu(this);
    for (QAction* a : m_bandActions)
        menu->addAction(a);
    return menu;
}

// These accessors forward to the shared context, so the main window and the charts read the same
// units, resolution and printer.
char MainWindow::decimalSeparator() const
{
    return m_context->decimalSeparator();
}

bool MainWindow::pixelUnits() const
{
    return m_context->pixelUnits();
}

int MainWindow::currentResolution() const
{
    return m_context->resolution();
}

QPrinter& MainWindow::printer()
{
    return m_context->printer();
}

bool MainWindow::printerChosen() const
{
    return m_context->printerChosen();
}

void MainWindow::setPrinterChosen(bool chosen)
{
    m_context->setPrinterChosen(chosen);
}

// A path from the command line wins. Otherwise data.tmp in the hand-off folder is opened if it
// exists, and if not, nothing is loaded. The window is shown before loading starts.
void MainWindow::startUp(const QString& folder, const QString& path)
{
    if (!path.isEmpty()) {
        m_fileName = path;
        show();
        openFile(path, false);
        return;
    }
    const QString handOff = QDir(widgets::handOffFolder(folder)).filePath("data.tmp");
    if (QFileInfo::exists(handOff)) {
        m_fileName = handOff;
        show();
        openFile(handOff, false);
    }
}

// Open replaces the data, Add appends to it and Compare loads comparison lists; each does nothing
// when the file dialog is cancelled.
void MainWindow::openResults()
{
    const QString path = widgets::Messages::openFileName(this, kOpenFilter);
    if (path.isEmpty())
        return;
    m_fileName = path;
    openFile(path, false);
}

void MainWindow::addResults()
{
    const QString path = widgets::Messages::openFileName(this, kOpenFilter);
    if (path.isEmpty())
        return;
    m_fileName = path;
    openFile(path, true);
}

void MainWindow::compareResults()
{
    const QString path = widgets::Messages::openFileName(this, kOpenFilter);
    if (path.isEmpty())
        return;
    m_fileName = path;
    compareFile(path);
}

void MainWindow::saveChartAs()
{
    if (ChartWindow* chart = activeChart())
        chart->saveChartAs();
}

void MainWindow::showFileStatistics()
{
    if (m_fileStatisticsWindow) {
        m_fileStatisticsWindow->show();
        m_fileStatisticsWindow->raise();
    }
}

// Returns false while the runner is busy with another job. run returns the job's result, so
// content is filled before it is read below.
bool MainWindow::openFile(const QString& path, bool append)
{
    if (m_runner->busy())
        return false;
    m_fileName = path;
    // Reading and parsing run on the worker; the content comes back here.
    sift::ResultsContent content;
    sift::NullProgress quiet;
    const sift::ReadResult read = m_runner->run(
        quiet,
        [&content, file = path.toStdString()](sift::Progress&) {
            std::string text;
            std::string error;
            if (!sift::readWholeFile(file, text, error))
                return sift::ReadResult { false, error };
            return sift::parseResults(text, content);
        },
        false);
    // A read or parse failure shows its message and leaves the data as it was.
    if (!read.ok) {
        widgets::Messages::info(this, kProgramTitle, QString::fromStdString(read.error));
        return false;
    }
    // Charts of no values cannot be drawn: an empty file is refused and the earlier data stays.
    if (content.recordCount() == 0) {
        widgets::Messages::info(
            this, kProgramTitle, "Файл " + QDir::toNativeSeparators(path) + " не содержит результатов измерений.");
        return false;
    }
    // Example: with 100 records loaded and 50 appended, list k then holds 150 values, and
    // inserting from index 100 adds just the 50 new ones in file order; min keeps the start inside
    // a shorter list.
    const std::size_t earlier = append ? m_data.recordCount() : 0;
    sift::applyResults(std::move(content), m_data, append);
    // The particles in file order (the new file's records after the earlier ones) before the sort.
    sift::MeasureColumns& particles = m_context->particles;
    // A fresh load, or particle lists that are not the three expected, starts from three empty
    // lists.
    if (!append || particles.values.size() != 3) {
        particles.names = { "length", "width", "area" };
        particles.values.assign(3, {});
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const std::vector<double>& list = m_data.values[k]; // length, width, area
        particles.values[k].insert(
            particles.values[k].end(), list.begin() + std::ptrdiff_t(std::min(earlier, list.size())), list.end());
    }
    m_context->fileName = path;

    // Units go back to pixels, and the units box shows it, before the resolution becomes the
    // file's own. selectFileResolution then selects the matching item, or leaves the box as it is
    // if the value is not one of the four.
    m_context->setUnits(true, m_context->resolution());
    CBU->setCurrentIndex(0);
    m_context->setUnits(true, short(m_data.fileResolution));
    selectFileResolution();

    // The new statistics window is built before the old charts and window go; closing only hides
    // that window, so the old one is deleted here.
    auto* fileStatisticsWindow = new FileStatisticsWindow(this);
    closeAllCharts();
    delete m_fileStatisticsWindow;
    m_fileStatisticsWindow = fileStatisticsWindow;
    m_fileStatisticsWindow->setWindowTitle(m_fileName);
    // The progress window shows this caption for as long as the run lasts.
    ProgressWindowDisplay saving(*m_progressWindow, "Сохранение данных...");
    const sift::FileStats stats = m_runner->run(
        saving,
        [&values = m_data.values, perRecord = m_data.valuesPerRecord()](sift::Progress& progress) {
            sift::ProgressRun run(progress, 2);
            progress.step(1);
            sift::FileStats result = sift::computeFileStats(values, perRecord);
            progress.step(2);
            return result;
        },
        false);
    m_fileStatisticsWindow->fill(m_data.values, m_data.valuesPerRecord(), stats, decimalSeparator());

    sortWithProgress(m_data.values);

    // Chart 5 exists only for records of more than four values. The creation order sets the slots:
    // with five values chart 5 takes slot 0 and chart 1 slot 4; with four values chart 4 takes
    // slot 0.
    if (m_data.valuesPerRecord() > 4)
        createChart(5, m_data.values[4], m_data.comparison[4]);
    for (int number : { 4, 3, 2, 1 }) {
        // A chart's number is not its list index; chartKind maps one to the other.
        const auto list = std::size_t(sift::chartKind(number).list);
        createChart(number, m_data.values[list], m_data.comparison[list]);
    }
    // The menus enabled here stay enabled even when a later load fails.
    MdiArea->tileSubWindows();
    NFileStat->setEnabled(true);
    WindowMenu->setEnabled(true);
    WindowMenu->menuAction()->setEnabled(true);
    return true;
}

// The chart goes into entry number − 1, and its slot is the count of charts present minus one,
// taken right after it is stored.
void MainWindow::createChart(int number, const std::vector<double>& values, const std::vector<double>& comparison)
{
    const sift::ChartKind& kind = sift::chartKind(number);
    auto* chart = new ChartWindow(*m_context, number);
    m_charts[std::size_t(number - 1)] = chart;
    chart->setSlot(int(charts().size()) - 1);
    // Both tool bars of the chart are hosted in the two bands under its slot; activated later
    // shows only that slot.
    CoolBar1->host(chart->slot(), chart->ToolBar1);
    CoolBar3->host(chart->slot(), chart->ToolBar2);
    // The bands are at least as wide as the tool bars they host.
    Band3->setMinimumWidth(std::max(Band3->minimumWidth(), chart->ToolBar1->sizeHint().width() + 16));
    Band2->setMinimumWidth(std::max(Band2->minimumWidth(), chart->ToolBar2->sizeHint().width() + 16));
    chart->setWindowTitle(kind.caption);
    chart->setChartTitle(kind.title);
    chart->setBottomAxisTitle(kind.axisAfterLoad);
    MdiArea->addSubWindow(chart);
    chart->show();
    // Built after show, from the sorted values and comparison lists.
    chart->buildFromScratch(values, comparison);
}

// lists is moved into the job, so it holds no usable values until run returns; the returned sorted
// lists are then assigned back.
void MainWindow::sortWithProgress(sift::ValueLists& lists)
{
    // The worker sorts lists of its own; the sorted lists replace the program's here, on the
    // user-interface thread.
    ProgressWindowDisplay sorting(*m_progressWindow, "Сортировка данных...");
    lists = m_runner->run(
        sorting,
        [work = std::move(lists)](sift::Progress& progress) mutable {
            // One progress step per list, taken before that list is sorted.
            sift::ProgressRun run(progress, sift::kValueListCount);
            for (int k = 0; k < sift::kValueListCount; ++k) {
                progress.step(k + 1);
                sift::sortValues(work[std::size_t(k)]);
            }
            return std::move(work);
        },
        false);
}

// Leaves the box as it is when the resolution is not one of kResolutions.
void MainWindow::selectFileResolution()
{
    for (int i = 0; i < 4; ++i)
        if (kResolutions[i] == m_context->resolution())
            CBPPI->setCurrentIndex(i);
}

bool MainWindow::compareFile(const QString& path)
{
    if (m_runner->busy())
        return false;
    // Kept from before the read, because readComparisonFile works on the data and the message
    // below shows the resolution the data had before.
    const int loadedResolution = m_data.fileResolution;
    // The worker reads the file into the comparison lists; no window reads them meanwhile (the
    // charts hold their own copies and commands wait for the run).
    sift::NullProgress quiet;
    const sift::CompareResult r = m_runner->run(
        quiet,
        [&data = m_data, file = path.toStdString()](sift::Progress&) { return sift::readComparisonFile(file, data); },
        false);
    // A mismatch in values per record stops here, before the units, the sorting or the charts
    // change.
    if (r.status == sift::CompareResult::Status::ColCount) {
        widgets::Messages::info(this, QString(),
            QStringLiteral("ColCount\nЗначений в записи в файле сравнения %1, в открытых данных %2: «Сравнить...» "
                           "ожидает файл сравнения, первая строка которого — разрешение сканирования и число "
                           "значений в записи, а записи те же, что в файле результатов (в siftlab — "
                           "«Сохранить как...», тип «Файл сравнения (*.txt)»).")
                .arg(r.headerColumns)
                .arg(m_data.columnCount));
        return false;
    }
    // Only a notice: the load goes on, and the next steps take the resolution from the data.
    if (r.resolutionDiffers)
        widgets::Messages::info(this, QString(),
            QStringLiteral("DPI\nРазрешение в файле сравнения %1 ppi, у открытых данных %2 ppi: «Сравнить...» "
                           "ожидает файл сравнения снимков того же разрешения, и теперь в миллиметры пересчитывает "
                           "с разрешением %1 ppi.")
                .arg(r.headerResolution)
                .arg(loadedResolution));
    if (r.status == sift::CompareResult::Status::Error) {
        widgets::Messages::info(this, kProgramTitle, QString::fromStdString(r.error));
        return false;
    }
    // The same unit reset as in openFile. setCurrentIndex sends no signal, so unitsChanged is not
    // emitted and the axis titles are renamed by hand below.
    m_context->setUnits(true, m_context->resolution());
    CBU->setCurrentIndex(0);
    // The charts are drawn in pixels again: their axis titles must say so.
    for (ChartWindow* c : charts())
        c->setBottomAxisTitle(sift::chartKind(c->number()).axisPixels);
    m_context->setUnits(true, short(m_data.fileResolution));
    selectFileResolution();
    sortWithProgress(m_data.comparison);
    // Only charts that exist are rebuilt, and chart 5 is skipped when the records have four values
    // or fewer.
    for (int number : { 5, 3, 4, 2, 1 }) {
        ChartWindow* c = chart(number);
        if (!c || (number == 5 && m_data.valuesPerRecord() <= 4))
            continue;
        const auto list = std::size_t(sift::chartKind(number).list);
        c->buildFromScratch(m_data.values[list], m_data.comparison[list]);
    }
    MdiArea->tileSubWindows();
    return true;
}

// An index outside 0..3 leaves the units and resolution unchanged, but the signal is still
// emitted.
void MainWindow::resolutionChosen(int index)
{
    if (index >= 0 && index < 4)
        m_context->setUnits(m_context->pixelUnits(), short(kResolutions[index]));
    MdiArea->setFocus();
    Q_EMIT m_context->resolutionChanged(); // the charts in millimetres draw again
}

void MainWindow::unitsChosen(int index)
{
    // Item 0 is pixels and item 1 millimetres.
    m_context->setUnits(index == 0, m_context->resolution());
    MdiArea->setFocus();
    Q_EMIT m_context->unitsChanged(); // every chart renames its axis and draws again
}

// Does nothing when no chart exists. The tool bars leave the bands and the File menu returns
// before any chart is destroyed.
void MainWindow::closeAllCharts()
{
    if (charts().isEmpty())
        return;
    CoolBar1->detachAll();
    CoolBar3->detachAll();
    mergeMenus(nullptr);
    // Removing a chart activates another one, which would merge the menus of a chart about to go.
    const QSignalBlocker quiet(MdiArea);
    // Destroyed from chart 5 down to chart 1; every entry is cleared, so charts() is empty on
    // return.
    for (int i = 4; i >= 0; --i) {
        if (ChartWindow* c = m_charts[std::size_t(i)])
            c->destroyForm();
        m_charts[std::size_t(i)] = nullptr;
    }
}

ChartWindow* MainWindow::chart(int number) const
{
    // Numbers outside 1..5 give null.
    return number >= 1 && number <= 5 ? m_charts[std::size_t(number - 1)].data() : nullptr;
}

// In number order, skipping empty entries.
QList<ChartWindow*> MainWindow::charts() const
{
    QList<ChartWindow*> out;
    for (const auto& c : m_charts)
        if (c)
            out << c.data();
    return out;
}

ChartWindow* MainWindow::activeChart() const
{
    // Null when no subwindow is active or the active one is not a chart.
    return qobject_cast<ChartWindow*>(MdiArea->activeSubWindow());
}

void MainWindow::activated(QMdiSubWindow* window)
{
    auto* chart = qobject_cast<ChartWindow*>(window);
    // Ignores windows that are not charts and charts no longer held in m_charts.
    if (!chart || !charts().contains(chart)) {
        return;
    }
    CoolBar1->showOnly(chart->slot());
    CoolBar3->showOnly(chart->slot());
    mergeMenus(chart);
}

// Removes the previously merged menus, skipping any already deleted, and shows the main File menu
// only when no chart is given.
void MainWindow::mergeMenus(ChartWindow* chart)
{
    // The active chart's menus take the place of the main "Файл" menu.
    for (const QPointer<QAction>& a : std::as_const(m_mergedMenus))
        if (a)
            menuBar()->removeAction(a);
    m_mergedMenus.clear();
    FileMenu->menuAction()->setVisible(chart == nullptr);
    if (!chart)
        return;
    for (QMenu* m : chart->menus()) {
        // Each chart menu goes before Данные, so the bar reads: chart menus, Данные, Окно.
        menuBar()->insertMenu(DataMenu->menuAction(), m);
        m_mergedMenus << m->menuAction();
    }
}

// The charts and the side windows close before the base class handles the close.
void MainWindow::closeEvent(QCloseEvent* event)
{
    closeAllCharts();
    if (m_fileStatisticsWindow)
        m_fileStatisticsWindow->close();
    m_distributionWindow->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Retiled on every resize of the main window while charts exist.
    if (!charts().isEmpty())
        MdiArea->tileSubWindows();
}

} // namespace histogram
