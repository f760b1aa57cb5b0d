#include "grain_analysis_window.h"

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
    BtnOK()->setDefault(true);
    finishFields(QStringLiteral("grain"));
}

GrainAnalysisWindow::~GrainAnalysisWindow() = default;

void GrainAnalysisWindow::restoreDefaults()
{
    ParamsWindow::restoreDefaults();
    BtnOK()->setFocus();
}

void GrainAnalysisWindow::undoRun()
{
    m_ws.clearImageWindows(false, true, true);
    m_ws.clearResults();
}

void GrainAnalysisWindow::run(const sift::GrainParams& params)
{
    PictureWindow* length = m_ws.lengthWindow;
    PictureWindow* numbers = m_ws.numberWindow;
    ResultsWindow* results = m_ws.resultsWindow;
    const QString caption = QString::fromUtf8(sift::kGrainCaption);

    // Busy state on.
    Busy busy(*this);
    StatusProgress status(m_main, true);
    results->grid()->viewport()->hide();
    length->pictureControl()->hide();
    numbers->pictureControl()->hide();

    // Only the length picture is made again; the table starts again from its titles.
    length->setPicture(sift::Picture());
    m_ws.clearResults();
    results->model().update([](sift::ResultsTable& table) { table.setParticleTitles(false); });
    m_ws.Applied = false;

    sift::GrainResult result;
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
    case sift::AnalysisOutcome::NothingFound: // not given by grain analysis
        m_ws.Applied = false;
        length->clearPicture();
        numbers->clearPicture();
        m_ws.clearResults();
        break;
    case sift::AnalysisOutcome::Done:
        // No message when no kernel was kept: the table keeps its titles and one empty row.
        m_ws.Applied = true;
        results->model().update([&result](sift::ResultsTable& table) {
            table = sift::particleResultsTable(result.rows, { .titlesWhenEmpty = true });
        });
        m_ws.ResultsPresent = result.resultsPresent();
        if (!numbers->pictureEmpty() && numbers->picture().format() != sift::PixelFormat::Bit8)
            numbers->setPicture(numbers->picture().toBit8());
        length->setPicture(std::move(result.lengthPicture));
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
