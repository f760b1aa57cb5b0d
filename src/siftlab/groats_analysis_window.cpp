/*
 * Particle-analysis window for groats, with a recognition level, an inner level and a perimeter
 * filter on linked trackbar, edit and up-down triples. A run fills the results table with a light
 * column, the label positions and the length and numbers pictures. When nothing is found, the
 * contour caption is used. An "Авто" row can set the recognition level from the source picture,
 * capped one below the maximum level. undoRun clears the image windows and the results.
 */
#include "groats_analysis_window.h"

#include "auto_level_row.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/messages.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include "analysis/groats_analysis.h"
#include "output/particle_table.h"

#include <QPushButton>
#include <QTableView>

namespace siftlab {

GroatsAnalysisWindow::GroatsAnalysisWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("GNForm"), QStringLiteral(" Ситоскопия крупы (недодир)"),
            QStringLiteral("Ситоскопия крупы (недодир)."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата ситоскопии с текущими параметрами."),
            QStringLiteral("Выполнить ситоскопию крупы с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию крупы и закрыть окно. ") },
        sift::GroatsParams::fields(),
        { { QStringLiteral(" Уровень распознавания "),
              QStringLiteral("Изменить значение уровня распознавания (0...255).") },
            { QStringLiteral(" Внутренний уровень "),
                QStringLiteral("Изменить значение внутреннего уровня распознавания (0...255).") },
            { QStringLiteral(" Фильтр по периметру "),
                QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).") } },
        Controls::Triples, parent)
{
    // The inner level's keys came last into the section.
    finishFields(QStringLiteral("croup"),
        { QStringLiteral("E1.Text"), QStringLiteral("E2.Text"), QStringLiteral("TB1.Position"),
            QStringLiteral("TB2.Position"), QStringLiteral("UD1.Position"), QStringLiteral("UD2.Position"),
            QStringLiteral("E3.Text"), QStringLiteral("TB3.Position"), QStringLiteral("UD3.Position") });
    // The auto-level row is built after the fields were restored from the "croup" section, so the
    // level triple already holds its stored value.
    m_autoLevel = new AutoLevelRow(this);
    connect(m_autoLevel->button(), &QPushButton::clicked, this, [this] { chooseAutoLevel(); });
}

void GroatsAnalysisWindow::chooseAutoLevel()
{
    // No automatic level while a run is going or when the source window is empty.
    if (isRunning() || m_ws.sourceWindow->pictureEmpty())
        return;
    // The inner level must stay above the recognition level: 254 at most.
    const std::optional<int> level = m_autoLevel->chooseLevel(m_ws.sourceWindow->picture(), displayOptions(),
        levelTriple()->UD()->minimum(), sift::GroatsParams::kMaxLevel - 1);
    // With no level chosen the recognition level stays as it was; otherwise the triple's setValue
    // moves its edit, trackbar and up-down together.
    if (level)
        levelTriple()->setValue(*level);
}

GroatsAnalysisWindow::~GroatsAnalysisWindow() = default;

void GroatsAnalysisWindow::undoRun()
{
    // Clears the image windows and empties the results table and the workspace's result state.
    m_ws.clearImageWindows(false, true, true);
    m_ws.clearResults();
}

void GroatsAnalysisWindow::run(const sift::GroatsParams& params)
{
    sift::GroatsResult result;
    const sift::DisplayOptions options = displayOptions();
    const sift::Picture& source = m_ws.sourceWindow->picture();
    // lightColumn asks for the extra light column in the run, and the table call below uses the
    // same flag so their columns agree.
    runParticleAnalysis(
        { .caption = QString::fromUtf8(sift::kGroatsCaption),
            .lightColumn = true,
            .nothingFoundCaption = QString::fromUtf8(sift::kContourCaption) },
        [&](sift::Progress& progress) {
            result = sift::run(params, source, options, progress);
            return result.outcome;
        },
        [&] {
            // titlesWhenEmpty keeps the header row when no particle is found.
            m_ws.resultsWindow->model().update([&result](sift::ResultsTable& table) {
                table = sift::particleResultsTable(
                    std::move(result.rows), { .lightColumn = true, .titlesWhenEmpty = true });
            });
            // The engine returns the label positions directly, unlike the flour window, which
            // derives them from the particles.
            m_ws.LabelX = std::move(result.labelX);
            m_ws.LabelY = std::move(result.labelY);
            // ResultsPresent is set even for an empty table, which still has its titles.
            m_ws.ResultsPresent = true;
            m_ws.LastAnalysis = QStringLiteral("groats");
            m_ws.lengthWindow->setPicture(std::move(result.lengthPicture));
            // Both pictures are replaced from this run.
            m_ws.numberWindow->setPicture(std::move(result.numbersPicture));
        });
}

} // namespace siftlab
