#include "groats_analysis_window.h"

#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "analysis/groats_analysis.h"
#include "output/particle_table.h"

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
}

GroatsAnalysisWindow::~GroatsAnalysisWindow() = default;

void GroatsAnalysisWindow::undoRun()
{
    m_ws.clearImageWindows(false, true, true);
    m_ws.clearResults();
}

void GroatsAnalysisWindow::run(const sift::GroatsParams& params)
{
    PictureWindow* length = m_ws.lengthWindow;
    PictureWindow* numbers = m_ws.numberWindow;
    ResultsWindow* results = m_ws.resultsWindow;
    const QString caption = QString::fromUtf8(sift::kGroatsCaption);

    // Busy state on.
    Busy busy(*this);
    StatusProgress status(m_main, true);
    results->grid()->viewport()->hide();
    length->pictureControl()->hide();
    numbers->pictureControl()->hide();

    length->setPicture(sift::Picture());
    numbers->setPicture(sift::Picture());
    m_ws.clearResults();
    results->model().update([](sift::ResultsTable& table) { table.setParticleTitles(true); });
    m_ws.Applied = false;

    sift::GroatsResult result;
    try {
        const sift::DisplayOptions options = displayOptions();
        const sift::Picture& source = m_ws.sourceWindow->picture();
        result = m_ws.runner().run(
            status, [&](sift::Progress& progress) { return sift::run(params, source, options, progress); });
    } catch (const std::exception& e) {
        status.end();
        widgets::Messages::error(caption, QString::fromUtf8(e.what()));
        result.outcome = sift::AnalysisOutcome::Cancelled;
    }

    switch (result.outcome) {
    case sift::AnalysisOutcome::NoResources:
        widgets::Messages::info(QString::fromUtf8(sift::kFlourCaption), QString::fromUtf8(sift::kNoResourcesMessage));
        [[fallthrough]];
    case sift::AnalysisOutcome::Cancelled:
        m_ws.Applied = false;
        length->clearPicture();
        numbers->clearPicture();
        m_ws.clearResults();
        break;
    case sift::AnalysisOutcome::NothingFound:
        m_ws.Applied = true;
        widgets::Messages::info(QString::fromUtf8(sift::kContourCaption), QString::fromUtf8(sift::kNoObjectsMessage));
        length->clearPicture();
        numbers->clearPicture();
        m_ws.clearResults();
        break;
    case sift::AnalysisOutcome::Done:
        m_ws.Applied = true;
        results->model().update([&result](sift::ResultsTable& table) {
            table = sift::particleResultsTable(result.rows, { .lightColumn = true, .titlesWhenEmpty = true });
        });
        m_ws.LabelX = std::move(result.labelX);
        m_ws.LabelY = std::move(result.labelY);
        m_ws.ResultsPresent = true;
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
