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
    PictureWindow* length = m_ws.lengthWindow;
    PictureWindow* numbers = m_ws.numberWindow;
    ResultsWindow* results = m_ws.resultsWindow;
    const QString caption = QString::fromUtf8(sift::kFlourCaption);

    // Busy state on: nothing shows the half-made pictures or table, nothing starts a second run.
    Busy busy(*this);
    StatusProgress status(m_main, true);
    // The grid's viewport, not the grid: hiding and showing a document window's own widget
    // would make it the active document window.
    results->grid()->viewport()->hide();
    length->pictureControl()->hide();
    numbers->pictureControl()->hide();

    // The old pictures go before the new ones are made; the table starts again from its titles.
    length->setPicture(sift::Picture());
    numbers->setPicture(sift::Picture());
    m_ws.clearResults();
    results->model().update([](sift::ResultsTable& table) { table.setParticleTitles(false); });
    m_ws.Applied = false;

    sift::FlourResult result;
    try {
        const sift::DisplayOptions options = displayOptions();
        const sift::Picture& source = m_ws.sourceWindow->picture();
        result = m_ws.runner().run(status, [&](sift::Progress& progress) {
            return sift::run(params, source, options, progress, sift::Drawing::Pictures, sift::Measures::Extended);
        });
    } catch (const std::exception& e) {
        status.end();
        widgets::Messages::error(caption, QString::fromUtf8(e.what()));
        result.outcome = sift::AnalysisOutcome::Cancelled;
    }

    switch (result.outcome) {
    case sift::AnalysisOutcome::NoResources:
        widgets::Messages::info(caption, QString::fromUtf8(sift::kNoResourcesMessage));
        [[fallthrough]];
    case sift::AnalysisOutcome::Cancelled:
        m_ws.Applied = false;
        length->clearPicture();
        numbers->clearPicture();
        m_ws.clearResults();
        break;
    case sift::AnalysisOutcome::NothingFound:
        m_ws.Applied = true;
        widgets::Messages::info(caption, QString::fromUtf8(sift::kNoObjectsMessage));
        m_ws.clearResults();
        length->clearPicture();
        numbers->clearPicture();
        break;
    case sift::AnalysisOutcome::Done:
        m_ws.Applied = true;
        results->model().update(
            [&result](sift::ResultsTable& table) { table = sift::particleResultsTable(result.particles); });
        sift::LabelPositions labels = sift::labelPositions(result.particles);
        m_ws.LabelX = std::move(labels.x);
        m_ws.LabelY = std::move(labels.y);
        m_ws.ResultsPresent = true;
        results->extendedMeasures().set(std::move(result.shapes));
        length->setPicture(std::move(result.lengthPicture));
        numbers->setPicture(std::move(result.numbersPicture));
        break;
    }
    m_ws.UnitsArePixels = true;

    // Busy state off.
    results->autoSizeColumns();
    results->grid()->viewport()->show();
    length->pictureControl()->show();
    numbers->pictureControl()->show();
}

} // namespace siftlab
