#include "colour_contours_window.h"

#include "picture_window.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include "analysis/colour_contours.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace siftlab {

namespace {

widgets::NumberTriple* makeTriple(const widgets::NumberTriple::Setup& setup, const QString& caption,
    const QString& groupName, Workspace& ws, QGroupBox*& group, QWidget* parent)
{
    group = new QGroupBox(caption, parent);
    group->setObjectName(groupName);
    auto* triple = new widgets::NumberTriple(setup, &ws.UpDownDriving, &ws.TrackBarDriving, group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(triple);
    return triple;
}

} // namespace

ColourContoursWindow::ColourContoursWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("K2Form"), QStringLiteral(" Контур"),
            QStringLiteral("Определение контуров на исходном изображении."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата определения контуров с текущими параметрами."),
            QStringLiteral("Определить контура используя текущие параметры и закрыть окно."),
            QStringLiteral("Не определять контура и закрыть окно. ") },
        parent)
{
    widgets::NumberTriple::Setup level;
    level.number = 1;
    level.minimum = sift::ColourContoursParams::kMinLevel;
    level.maximum = sift::ColourContoursParams::kMaxLevel;
    level.value = sift::ColourContoursParams::kDefaultLevel;
    level.maxLength = 3;
    level.hint = QStringLiteral("Изменить значение уровня распознавания (0...255).");
    QGroupBox* group1 = nullptr;
    m_level
        = makeTriple(level, QStringLiteral(" Уровень распознавания "), QStringLiteral("GroupBox1"), m_ws, group1, this);
    m_level->UD()->setMinimum(1);

    widgets::NumberTriple::Setup filter;
    filter.number = 2;
    filter.minimum = sift::ColourContoursParams::kMinFilter;
    filter.maximum = sift::ColourContoursParams::kMaxFilter;
    filter.value = sift::ColourContoursParams::kDefaultFilter;
    filter.maxLength = 4;
    filter.hint = QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).");
    QGroupBox* group2 = nullptr;
    m_filter
        = makeTriple(filter, QStringLiteral(" Фильтр по периметру "), QStringLiteral("GroupBox2"), m_ws, group2, this);
    // Three digits can be typed, but the up-down's 1000 must still show in full (a line edit
    // cuts text set from code at its maximum length).
    m_filter->E()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_filter->E()));

    m_level->E()->installEventFilter(this);
    m_filter->E()->installEventFilter(this);

    finish({ group1, group2 }, QStringLiteral("kont24"),
        { QStringLiteral("E1.Text"), QStringLiteral("E2.Text"), QStringLiteral("TB1.Position"),
            QStringLiteral("TB2.Position"), QStringLiteral("UD1.Position"), QStringLiteral("UD2.Position") });

    // FormCreate.
    m_lastLevel = m_lastFilter = 0;
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

ColourContoursWindow::~ColourContoursWindow() = default;

bool ColourContoursWindow::eventFilter(QObject* watched, QEvent* event)
{
    // E1KeyDown / E2KeyDown: Enter runs the preview.
    if ((watched == m_level->E() || watched == m_filter->E()) && isEnterKey(event)) {
        if (!isRunning())
            runPreview();
        return true;
    }
    return AnalysisToolWindow::eventFilter(watched, event);
}

void ColourContoursWindow::copyEdits()
{
    m_level->copyEditToTrackBar();
    m_filter->copyEditToTrackBar();
}

void ColourContoursWindow::runPreview()
{
    copyEdits();
    runExtraction();
}

void ColourContoursWindow::restoreDefaults()
{
    m_level->setValue(sift::ColourContoursParams::kDefaultLevel);
    m_filter->setValue(sift::ColourContoursParams::kDefaultFilter);
}

void ColourContoursWindow::confirm()
{
    if (!m_ws.Applied) {
        runExtraction();
    } else {
        copyEdits();
        if (m_lastLevel != m_level->value() || m_lastFilter != m_filter->value())
            runExtraction();
    }
    accept();
}

void ColourContoursWindow::cancel()
{
    if (m_ws.Applied)
        m_ws.clearImageWindows(false, false, true);
    hide();
    storage().restore();
    reject();
}

void ColourContoursWindow::whenClosed()
{
    m_ws.refreshImageHints();
    m_main.showMemoryStatus();
}

void ColourContoursWindow::runExtraction()
{
    m_lastLevel = uint8_t(m_level->value());
    m_lastFilter = uint16_t(m_filter->value());
    sift::ColourContoursParams params;
    params.level = m_lastLevel;
    params.filter = m_lastFilter;
    const sift::DisplayOptions display = displayOptions();
    runContourExtraction(
        [&](sift::Progress& progress) { return sift::run(params, m_ws.sourceWindow->picture(), display, progress); });
}

} // namespace siftlab
