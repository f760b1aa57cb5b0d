/*
 * Particle-analysis window for flour. It runs the engine on the source picture with the
 * perimeter-filter parameters and, on success, fills the results table, the label positions and
 * the length and numbers picture windows. The shape measures are left to a deferred closure that
 * runs the engine again on a copy of the picture when asked. After the run, the message panel
 * reports either a background that fell into the binarization window or how many particles the
 * filter dropped. undoRun clears the image windows and the results.
 */
#include "flour_analysis_window.h"

#include "extended_measures_window.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "analysis/auto_threshold.h"
#include "analysis/flour_analysis.h"
#include "base/count_text.h"
#include "output/particle_table.h"

#include <QLabel>
#include <QTableView>

#include <memory>

namespace siftlab {

FlourAnalysisWindow::FlourAnalysisWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("GFForm"), QStringLiteral(" Ситоскопия муки"), QStringLiteral("Ситоскопия муки."),
            QStringLiteral("SB2"),
            QStringLiteral("Предварительный просмотр результата ситоскопии с текущими параметрами."),
            QStringLiteral("Выполнить ситоскопию муки с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию муки и закрыть окно. ") },
        sift::FlourParams::fields(),
        { { QStringLiteral(" Фильтр по периметру "),
            QStringLiteral("Установить значение фильтра по периметру объекта (0...100 пкс).") } },
        Controls::Triples, parent)
{
    // Restores this window's fields from the "flour" settings section.
    finishFields(QStringLiteral("flour"));
}

FlourAnalysisWindow::~FlourAnalysisWindow() = default;

void FlourAnalysisWindow::undoRun()
{
    m_ws.clearImageWindows(false, true, true);
    m_ws.clearResults();
}

void FlourAnalysisWindow::run(const sift::FlourParams& params)
{
    const QString caption = QString::fromUtf8(sift::kFlourCaption);
    sift::FlourResult result;
    const sift::DisplayOptions options = displayOptions();
    const sift::Picture& source = m_ws.sourceWindow->picture();
    runParticleAnalysis(
        { .caption = caption, .nothingFoundCaption = caption },
        [&](sift::Progress& progress) {
            // Only the outcome goes back to runParticleAnalysis; the full result stays in the
            // local for the success step and the panel checks below.
            result = sift::run(params, source, options, progress, sift::Drawing::Pictures);
            return result.outcome;
        },
        [&] {
            // Label positions are taken from the particles before they are moved into the table,
            // which leaves result.particles empty.
            sift::LabelPositions labels = sift::labelPositions(result.particles);
            m_ws.resultsWindow->model().update([&result](sift::ResultsTable& table) {
                table = sift::particleResultsTable(std::move(result.particles));
            });
            m_ws.LabelX = std::move(labels.x);
            m_ws.LabelY = std::move(labels.y);
            m_ws.ResultsPresent = true;
            m_ws.LastAnalysis = QStringLiteral("flour");
            // The shape measures are worked out when asked for, by the engine again on this picture.
            m_ws.resultsWindow->extendedMeasures().set(
                [params, options, picture = std::make_shared<const sift::Picture>(source)](sift::Progress& progress) {
                    sift::FlourResult extended
                        = sift::run(params, *picture, options, progress, sift::Drawing::None, sift::Measures::Extended);
                    return std::move(extended.shapes);
                });
            m_ws.lengthWindow->setPicture(std::move(result.lengthPicture));
            m_ws.numberWindow->setPicture(std::move(result.numbersPicture));
        });
    // A picture that is mostly particle is a background that fell into the binarization window.
    if (sift::particleShare(source, options.backgroundIsBlack) > 0.5) {
        m_main.panel(3)->setText(QStringLiteral(" ") + QString::fromUtf8(sift::kBackgroundInWindowMessage));
        return;
    }
    // What the filter dropped stays in the message panel after the run, until the next hint.
    if (result.filtered > 0
        && (result.outcome == sift::AnalysisOutcome::Done || result.outcome == sift::AnalysisOutcome::NothingFound))
        m_main.panel(3)->setText(
            QStringLiteral(" ") + QString::fromUtf8(sift::filteredParticlesMessage(result.filtered)));
}

} // namespace siftlab
