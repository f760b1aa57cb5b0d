/*
 * Particle-analysis window for grain, with a brightness threshold and minimum and maximum size
 * bounds entered in spin boxes. A run measures the kernels in the source picture, replaces the
 * results table with one row per kernel and sets the length picture. The numbers window keeps its
 * earlier picture, converted to 8 bits when needed. An "Авто" row can choose the threshold from
 * the source picture and write it into the threshold box. undoRun clears the image windows and the
 * results.
 */
#include "grain_analysis_window.h"

#include "auto_level_row.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "analysis/grain_analysis.h"
#include "output/particle_table.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace siftlab {

GrainAnalysisWindow::GrainAnalysisWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("GGForm"), QStringLiteral(" Ситоскопия зерна"), QStringLiteral("Ситоскопия зерна."),
            QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата ситоскопии с текущими параметрами."),
            QStringLiteral("Выполнить ситоскопию зерна с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию зерна и закрыть окно. ") },
        sift::GrainParams::fields(),
        { { QStringLiteral(" Уровень распознавания "),
              QStringLiteral("Изменить значение уровня распознавания (1...255)."), {},
              QStringLiteral("Изменить значение уровня распознавания (Alt-я)."), QStringLiteral("порог &яркости") },
            { QStringLiteral(" Фильтр по длине"), QStringLiteral("Установить минимальную длину объекта (в пикселях)."),
                {}, QStringLiteral("Установить значение фильтра по длине объекта."),
                QStringLiteral("&минимальный размер"),
                QStringLiteral("Установить минимальную длину объекта (Alt-м).") },
            { QStringLiteral(" Фильтр по длине"), QStringLiteral("Установить максимальную длину объекта (в пикселях)."),
                {}, {}, QStringLiteral("мак&симальный размер"),
                QStringLiteral("Установить максимальную длину объекта (Alt-с).") } },
        Controls::SpinBoxes, parent)
{
    // The defaults button of this window is SB2.
    SBDefault()->setObjectName(QStringLiteral("SB2"));
    // OK is the default button, so Enter confirms the window.
    BtnOK()->setDefault(true);
    finishFields(QStringLiteral("grain"));
    // The auto-level row is created after the fields were restored, so the threshold box already
    // holds its stored value.
    m_autoLevel = new AutoLevelRow(this);
    connect(m_autoLevel->button(), &QPushButton::clicked, this, [this] { chooseAutoLevel(); });
}

void GrainAnalysisWindow::chooseAutoLevel()
{
    // No automatic level while a run is going or when the source window shows no picture.
    if (isRunning() || m_ws.sourceWindow->pictureEmpty())
        return;
    // The chosen level is bounded by the threshold box's own range, so setValue never has to clamp
    // it.
    const std::optional<int> level = m_autoLevel->chooseLevel(
        m_ws.sourceWindow->picture(), displayOptions(), thresholdBox()->minimum(), thresholdBox()->maximum());
    // With no level chosen the threshold stays as it was.
    if (level)
        thresholdBox()->setValue(*level);
}

GrainAnalysisWindow::~GrainAnalysisWindow() = default;

void GrainAnalysisWindow::restoreDefaults()
{
    // After the base reset the focus goes to OK, so Enter runs with the defaults.
    ParamsWindow::restoreDefaults();
    BtnOK()->setFocus();
}

void GrainAnalysisWindow::undoRun()
{
    // Clears the image windows and empties the results table and the workspace's result state.
    m_ws.clearImageWindows(false, true, true);
    m_ws.clearResults();
}

void GrainAnalysisWindow::run(const sift::GrainParams& params)
{
    sift::GrainResult result;
    const sift::DisplayOptions options = displayOptions();
    const sift::Picture& source = m_ws.sourceWindow->picture();
    // Only the length picture is made again.
    runParticleAnalysis(
        { .caption = QString::fromUtf8(sift::kGrainCaption), .keepNumbersPicture = true, .nothingFoundCaption = {} },
        [&](sift::Progress& progress) {
            result = sift::run(params, source, options, progress);
            return result.outcome;
        },
        [&] {
            // No message when no kernel was kept: the table keeps its titles and one empty row.
            m_ws.resultsWindow->model().update([&result](sift::ResultsTable& table) {
                // titlesWhenEmpty keeps the header row when no kernel survives the size filter.
                table = sift::particleResultsTable(std::move(result.rows), { .titlesWhenEmpty = true });
            });
            // ResultsPresent follows the result, unlike the flour and groats windows, which always
            // set it.
            m_ws.ResultsPresent = result.resultsPresent();
            m_ws.LastAnalysis = QStringLiteral("grain");
            PictureWindow* numbers = m_ws.numberWindow;
            // The numbers picture left by another analysis is converted to 8 bits only when it is
            // not 8-bit already; an empty window is skipped.
            if (!numbers->pictureEmpty() && numbers->picture().format() != sift::PixelFormat::Bit8)
                numbers->setPicture(numbers->picture().toBit8());
            m_ws.lengthWindow->setPicture(std::move(result.lengthPicture));
        });
}

} // namespace siftlab
