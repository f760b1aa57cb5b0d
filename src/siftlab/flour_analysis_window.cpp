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

#include "analysis/flour_analysis.h"
#include "output/particle_table.h"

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
            result = sift::run(params, source, options, progress, sift::Drawing::Pictures);
            return result.outcome;
        },
        [&] {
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
}

} // namespace siftlab
