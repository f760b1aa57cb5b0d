/*
 * Builds and runs one chart window. The constructor makes the chart, its series, two parentless
 * tool bars and three menus, then wires them to the shared ChartContext. Data enter through
 * buildFromScratch, which copies the values, picks a class step into UDH and draws. Later changes
 * to decimals, step, the display toggles or units call redraw, which draws again at UDH's
 * position. Statistics, filtering and the size distribution read the window's own copy of the
 * data, so a filter changes only this window until restoreData takes the context's lists back.
 */
#include "chart_window.h"
#include "size_distribution_window.h"

#include "chart_context.h"
#include "chart_filter_window.h"
#include "chart_icons.h"
#include "chart_legend.h"
#include "chart_view.h"
#include "distribution_function_window.h"
#include "statistics_list_window.h"
#include "widgets/messages.h"
#include "widgets/up_down.h"

#include "stats/chart_kind.h"
#include "stats/distribution_function.h"
#include "stats/distribution_stats.h"
#include "stats/value_filter.h"

#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QToolBar>

#include <cmath>
#include <numbers>
#include <tuple>

namespace histogram {

ChartWindow::ChartWindow(ChartContext& context, int number)
    : QMdiSubWindow(nullptr)
    , m_context(context)
    , m_number(number)
{
    setObjectName(QString("ChartForm%1").arg(number));
    // Closing the frame only minimizes (see closeEvent); destroyForm deletes the window itself, so
    // Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Chart1 = new QChart;
    Chart1->setObjectName("Chart1");
    ChartView = new HistogramChartView(Chart1, this);
    ChartView->setObjectName("ChartView");
    setWidget(ChartView);
    // createMenus wires actions to the series, m_legend and the EK and UDK widgets that the two
    // calls before it create.
    createSeries();
    createToolBars();
    createMenus();
    connect(ChartView, &HistogramChartView::doubleClicked, this, &ChartWindow::showStatisticsList);
    // The units name the bottom axis; a new resolution changes what millimetres are.
    connect(&m_context, &ChartContext::unitsChanged, this, [this] {
        const sift::ChartKind& kind = sift::chartKind(m_number);
        // Pixel or millimetre units pick which of the chart kind's two axis titles is shown; the
        // redraw then rescales the values through unitFactor.
        setBottomAxisTitle(m_context.pixelUnits() ? kind.axisPixels : kind.axisMillimetres);
        redraw();
    });
    connect(&m_context, &ChartContext::resolutionChanged, this, [this] {
        // Only millimetre values depend on the resolution, so in pixel units a new resolution
        // changes nothing on screen.
        if (!m_context.pixelUnits())
            redraw();
    });
    connect(ChartView, &HistogramChartView::rightPressed, this, [this](const QPoint& p) {
        // A right press away from every bar, point and line does nothing.
        if (seriesAt(p))
            showDistributionFunction();
    });
    resize(480, 360);
}

ChartWindow::~ChartWindow()
{
    // The tool bars are hosted by the main window's band bars, not by this window.
    delete ToolBar1;
    delete ToolBar2;
    // The menus are created without a parent, so they are deleted here; the actions are children
    // of this window and go with it.
    qDeleteAll(m_menus);
}

void ChartWindow::createToolBars()
{
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName("ToolBar1");
    // Each edit is parented to ToolBar1 and added to it at a fixed pixel width.
    auto addEdit = [this](const char* name, const char* hint, const char* text, int width) {
        auto* edit = new QLineEdit(text, ToolBar1);
        edit->setObjectName(name);
        edit->setToolTip(hint);
        edit->setFixedWidth(width);
        ToolBar1->addWidget(edit);
        return edit;
    };
    EK = addEdit("EK", "Количество десятичных знаков", "2", 28);
    // EK only displays the decimals chosen with its buddy UDK.
    EK->setReadOnly(true);
    UDK = new widgets::UpDown(widgets::UpDown::compact(), ToolBar1);
    UDK->setObjectName("UDK");
    UDK->setToolTip("Количество десятичных знаков");
    // 0 to 5 decimals, the same range classStepEntered clamps typed text into.
    UDK->setRange(0, 5);
    UDK->setPosition(2);
    UDK->setBuddy(EK);
    ToolBar1->addWidget(UDK);
    ToolBar1->addSeparator();
    EN = addEdit("EN", "Количество интервалов группировки", "25", 40);
    // EN is read-only: draw writes the interval count of each new model into it.
    EN->setReadOnly(true);
    ToolBar1->addSeparator();
    EH = addEdit("EH", "Шаг интервала группировки", "1", 80);
    UDH = new widgets::UpDown(widgets::UpDown::compact(), ToolBar1);
    UDH->setObjectName("UDH");
    UDH->setToolTip("Шаг интервала группировки");
    // A first range only; buildFromScratch resets it to 1 up to the data's classStepMaximum.
    UDH->setRange(1, 10000);
    UDH->setPosition(1);
    ToolBar1->addWidget(UDH);

    connect(UDK, &widgets::UpDown::clicked, this, [this](bool) {
        // In pixels the arrows change the number shown, not the setting.
        if (m_context.pixelUnits())
            return;
        m_decimals = UDK->position();
        redraw();
    });
    connect(EK, &QLineEdit::returnPressed, this, [this] {
        m_decimals = UDK->position();
        redraw();
    });
    connect(EH, &QLineEdit::returnPressed, this, &ChartWindow::classStepEntered);
    connect(EN, &QLineEdit::returnPressed, this, &ChartWindow::redraw);
    connect(UDH, &widgets::UpDown::clicked, this, [this](bool) {
        // Without data there is nothing to redraw.
        if (!m_data.empty())
            redraw();
    });
}

void ChartWindow::classStepEntered()
{
    // Text that is not a whole number, such as "2.5" or "abc", leaves UDH's position as it was;
    // the chart is still redrawn at that position.
    bool ok = false;
    const int typed = EH->text().trimmed().toInt(&ok);
    if (ok)
        UDH->setPosition(typed);
    bool okK = false;
    // EK is read as well and clamped into 0 to 5, so a value of 9 is taken as 5.
    const int k = EK->text().toInt(&okK);
    if (okK)
        m_decimals = std::clamp(k, 0, 5);
    redraw();
}

void ChartWindow::createMenus()
{
    // Actions are children of this window; checkable ones start in the given state, which for
    // NGist matches m_histogram's initial true.
    auto action = [this](const char* name, const char* caption, bool checkable = false, bool checked = false) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        a->setChecked(checked);
        return a;
    };
    NOpen = action("NOpen", "Открыть...");
    NAdd = action("NAdd", "Добавить...");
    NComp = action("NComp", "Сравнить...");
    NCloseAll = action("NCloseAll", "Закрыть");
    NSave = action("NSave", "Сохранить график...");
    NPrint = action("NPrint", "Печать...");
    N8 = action("N8", "Параметры печати...");
    NExit = action("NExit", "Выход");
    NGist = action("NGist", "Гистограмма распределения", true, true);
    NGraph = action("NGraph", "График распределения", true);
    NNorm = action("NNorm", "Нормальное распределение", true);
    N17 = action("N17", "Заголовок...");
    N18 = action("N18", "Фильтр...");
    NRestore = action("NRestore", "Восстановить данные");
    Nlab = action("Nlab", "Показывать метки", true);
    Nleg = action("Nleg", "Показывать легенду", true);
    NMark = action("NMark", "Показывать маркеры графиков", true, true);
    X1 = action("X1", "Расставить значения оси X автоматически", true);

    // Menus get no parent here; the window hands them out through menus() and deletes them in its
    // destructor.
    auto* file = new QMenu("Файл");
    file->addActions({ NOpen, NAdd, NComp, NCloseAll });
    file->addSeparator();
    file->addActions({ NSave, NPrint, N8 });
    file->addSeparator();
    file->addAction(NExit);
    auto* chart = new QMenu("График");
    chart->addActions({ NGist, NGraph, NNorm });
    chart->addSeparator();
    chart->addActions({ N17, N18, NRestore });
    auto* psd = action("NPsd", "Гранулометрический состав");
    chart->addAction(psd);
    // The size distribution action is kept in no member; it is reached only through this menu and
    // ToolBar2.
    connect(psd, &QAction::triggered, this, [this] { showSizeDistribution(); });
    auto* view = new QMenu("Вид");
    view->addActions({ Nlab, Nleg, NMark, X1 });
    m_menus = { file, chart, view };

    // File commands that concern all chart windows are only forwarded as ChartContext signals; the
    // context decides what they do.
    connect(NOpen, &QAction::triggered, &m_context, &ChartContext::openResultsRequested);
    connect(NAdd, &QAction::triggered, &m_context, &ChartContext::addResultsRequested);
    connect(NComp, &QAction::triggered, &m_context, &ChartContext::compareResultsRequested);
    connect(NCloseAll, &QAction::triggered, &m_context, &ChartContext::closeAllChartsRequested);
    connect(NExit, &QAction::triggered, &m_context, &ChartContext::exitRequested);
    connect(NSave, &QAction::triggered, this, &ChartWindow::saveChartAs);
    connect(NPrint, &QAction::triggered, this, &ChartWindow::printWithDialog);
    connect(N8, &QAction::triggered, this, &ChartWindow::printerSetup);
    connect(NGist, &QAction::triggered, this, [this](bool on) {
        m_histogram = on;
        redraw();
    });
    connect(NGraph, &QAction::triggered, this, [this](bool on) {
        m_polygon = on;
        redraw();
    });
    connect(NNorm, &QAction::triggered, this, [this](bool on) {
        m_normal = on;
        redraw();
    });
    connect(N17, &QAction::triggered, this, &ChartWindow::editTitle);
    connect(N18, &QAction::triggered, this, &ChartWindow::filterData);
    connect(NRestore, &QAction::triggered, this, &ChartWindow::restoreData);
    // Toggles only the labels of Marks, the value over each data bar, without a redraw.
    connect(Nlab, &QAction::triggered, this, [this](bool on) { Marks->setPointLabelsVisible(on); });
    connect(Nleg, &QAction::triggered, this, [this](bool on) { m_legend->setShown(on); });
    connect(NMark, &QAction::triggered, this, [this](bool on) {
        // Hidden markers leave the bottom 1 % of the plot free; shown ones use all of it.
        m_leftAxisEnd = on ? 100 : 99;
        // The data's polygon and normal curve share the setting; the comparison's curves keep
        // their markers.
        dataNormal->setPointsVisible(on);
        dataPolygon->setPointsVisible(on);
        rebuildAxes();
    });
    connect(X1, &QAction::triggered, this, [this](bool on) {
        // Automatic axis numbers disable the decimals controls; the redraw passes autoAxis to
        // buildChart, and rebuildAxes then shows the value axis.
        m_autoAxis = on;
        EK->setEnabled(!on);
        UDK->setEnabled(!on);
        redraw();
    });

    ToolBar2 = new QToolBar;
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar2->setIconSize(QSize(16, 16));
    // Each action gets an icon and a button on ToolBar2; the button takes the given object name
    // and the action's caption as its tool tip.
    const std::tuple<QAction*, const char*, ChartIcon> buttons[] = { { NGist, "ToolButton6", ChartIcon::Histogram },
        { NGraph, "ToolButton7", ChartIcon::Polygon }, { NNorm, "ToolButton8", ChartIcon::Normal },
        { Nlab, "ToolButton5", ChartIcon::Labels }, { Nleg, "ToolButton4", ChartIcon::Legend },
        { NMark, "ToolButton9", ChartIcon::Markers }, { X1, "ToolButton10", ChartIcon::AutoAxis },
        { N18, "ToolButton12", ChartIcon::Filter }, { NRestore, "ToolButton1", ChartIcon::Restore } };
    for (auto [a, name, icon] : buttons) {
        // A separator sets filter and restore apart from the display toggles before them.
        if (a == N18)
            ToolBar2->addSeparator();
        a->setIcon(chartIcon(icon));
        ToolBar2->addAction(a);
        // widgetForAction gives the tool button Qt made for the action, the only handle on it.
        QWidget* w = ToolBar2->widgetForAction(a);
        w->setObjectName(name);
        w->setToolTip(a->text());
    }
    psd->setIcon(sizeDistributionIcon());
    ToolBar2->addAction(psd);
    ToolBar2->widgetForAction(psd)->setToolTip(psd->text());
}

void ChartWindow::buildFromScratch(const std::vector<double>& values, const std::vector<double>& comparison)
{
    // The window keeps its own copies, so a later filter never touches the context's lists.
    m_data = values;
    m_comparison = comparison;
    const double h = sift::chooseClassStep(m_data);
    // UpDown works in ints, so range and step are capped at 1e9 before the cast truncates them; a
    // step of 2.7 sets position 2.
    UDH->setRange(1, int(std::min(1e9, sift::classStepMaximum(m_data))));
    UDH->setPosition(int(std::min(1e9, h)));
    // The first draw uses h itself; redraw later uses UDH's whole-number position instead.
    draw(h);
}

void ChartWindow::redraw()
{
    draw(UDH->position());
}

double ChartWindow::classStep() const
{
    // The step reported is always UDH's whole-number position, not necessarily the value last
    // drawn.
    return UDH->position();
}

double ChartWindow::unitFactor() const
{
    return sift::unitFactor(m_number, m_context.pixelUnits(), m_context.resolution());
}

void ChartWindow::setChartTitle(const QString& title)
{
    // The title holds exactly one line.
    QString line = title;
    // A title "A\nB" becomes "A B".
    line.replace('\n', ' ');
    Chart1->setTitle(line);
}

QString ChartWindow::chartTitle() const
{
    return Chart1->title();
}

void ChartWindow::showStatisticsList()
{
    // Without values there are no statistics to list.
    if (m_data.empty())
        return;
    auto* form = new StatisticsListWindow(m_context.dialogParent);
    // Values are scaled into the current display units and printed with the window's decimals and
    // the context's separator.
    form->appendLines(sift::statisticsLines(m_data, unitFactor(), m_decimals, m_context.decimalSeparator()));
    form->exec();
}

void ChartWindow::showDistributionFunction()
{
    // Uses the class counts of the last draw with the total number of values and the current step,
    // so it follows the histogram on screen.
    m_context.distributionWindow->showPoints(
        sift::distributionFunction(m_model.classCounts, m_data.size(), classStep()));
}

void ChartWindow::editTitle()
{
    const auto text = widgets::Messages::inputText(
        this, "Заголовок графика", "Введите новый заголовок для этого графика...", chartTitle());
    // Cancel gives no text, and an empty text is ignored too, so the title is never cleared here.
    if (text && !text->isEmpty())
        setChartTitle(*text);
}

void ChartWindow::filterData()
{
    if (m_data.empty())
        return;
    const double f = unitFactor();
    ChartFilterWindow* dialog = m_context.filterWindow;
    // The data are ascending, so front and back are the smallest and largest values; both go to
    // the dialog in display units.
    dialog->prepare(m_data.front() * f, m_data.back() * f, m_context.decimalSeparator());
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Filtering works on a copy, so Unchanged and WouldEmpty leave the window's data untouched.
    std::vector<double> filtered = m_data;
    // filterValues gets the factor so bounds typed in display units can be compared with the
    // stored values.
    switch (sift::filterValues(filtered, dialog->newMinimum(), dialog->newMaximum(), f)) {
    case sift::FilterOutcome::Unchanged:
        return;
    case sift::FilterOutcome::WouldEmpty:
        widgets::Messages::info(
            this, "Фильтр", "При таких границах не останется ни одного значения. Данные не изменены.");
        return;
    case sift::FilterOutcome::Filtered:
        // The comparison data are kept as they were; a new class step is chosen for the narrowed
        // values.
        buildFromScratch(filtered, m_comparison);
        return;
    }
}

void ChartWindow::restoreData()
{
    // The chart kind's list picks which of the context's value and comparison lists belong to this
    // chart; restoring drops any filter and picks a fresh step.
    const auto list = std::size_t(sift::chartKind(m_number).list);
    buildFromScratch(m_context.data->values[list], m_context.data->comparison[list]);
}

void ChartWindow::closeEvent(QCloseEvent* event)
{
    // Set by destroyForm, the only path on which the window really closes.
    if (m_destroying) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The frame's close button only minimizes a chart window; "Закрыть" destroys them all.
    event->ignore();
    // Ignoring the event keeps the window alive; it stays in the MDI area minimized.
    showMinimized();
}

void ChartWindow::destroyForm()
{
    m_destroying = true;
    // Removing it from the MDI area first keeps the area from holding the window after it is
    // deleted.
    if (mdiArea())
        mdiArea()->removeSubWindow(this);
    // After this the object is gone; callers must not touch the pointer again.
    delete this;
}

void ChartWindow::showSizeDistribution()
{
    const bool pixels = context().pixelUnits();
    const double factor = unitFactor();
    // Chart numbers 4 and 5 hold areas, which become equivalent circle diameters; numbers 1 to 3
    // are only scaled.
    const bool area = number() >= 4; // area charts: equivalent circle diameters
    std::vector<double> sizes;
    sizes.reserve(chartData().size());
    for (const double v : chartData())
        sizes.push_back(area ? std::sqrt(4 * std::max(0.0, v) * factor / std::numbers::pi) : v * factor);
    QString title = chartTitle();
    if (area)
        title += " (ECD)";
    auto* form = new SizeDistributionWindow(
        title, std::move(sizes), pixels ? "пкс" : "мм", context().decimalSeparator(), this);
    form->setParticles(context().particles, context().resolution(), context().fileName);
    form->show();
}

} // namespace histogram
