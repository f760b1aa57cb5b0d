#include "flour_analysis_window.h"

#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "widgets/number_triple.h"
#include "workspace.h"

#include "analysis/flour_analysis.h"
#include "output/particle_table.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>

namespace siftlab {

FlourAnalysisWindow::FlourAnalysisWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("GFForm"), QStringLiteral(" Ситоскопия муки"), QStringLiteral("Ситоскопия муки."),
            QStringLiteral("SB2"),
            QStringLiteral("Предварительный просмотр результата ситоскопии с текущими параметрами."),
            QStringLiteral("Выполнить ситоскопию муки с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию муки и закрыть окно. ") },
        parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Фильтр по периметру "), this);
    group->setObjectName(QStringLiteral("GroupBox2"));
    widgets::NumberTriple::Setup setup;
    setup.number = 2;
    setup.minimum = sift::FlourParams::kMinFilter;
    setup.maximum = sift::FlourParams::kMaxFilter;
    setup.value = sift::FlourParams::kDefaultFilter;
    setup.maxLength = 3;
    setup.pageStep = 10;
    setup.hint = QStringLiteral("Установить значение фильтра по периметру объекта (0...100 пкс).");
    m_filter = new widgets::NumberTriple(setup, &m_ws.UpDownDriving, &m_ws.TrackBarDriving, group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(m_filter);
    m_filter->E()->installEventFilter(this);

    finish({ group }, QStringLiteral("flour"),
        { QStringLiteral("E2.Text"), QStringLiteral("TB2.Position"), QStringLiteral("UD2.Position") });

    // FormCreate.
    m_lastFilter = 0;
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

FlourAnalysisWindow::~FlourAnalysisWindow() = default;

bool FlourAnalysisWindow::eventFilter(QObject* watched, QEvent* event)
{
    // E2KeyDown: Enter runs the preview.
    if (watched == m_filter->E() && isEnterKey(event)) {
        if (!isRunning())
            runPreview();
        return true;
    }
    return AnalysisToolWindow::eventFilter(watched, event);
}

void FlourAnalysisWindow::runPreview()
{
    m_filter->copyEditToTrackBar();
    runAnalysis();
}

void FlourAnalysisWindow::restoreDefaults()
{
    m_filter->setValue(sift::FlourParams::kDefaultFilter);
}

void FlourAnalysisWindow::confirm()
{
    if (!m_ws.Applied) {
        runAnalysis();
    } else {
        m_filter->copyEditToTrackBar();
        if (m_lastFilter != m_filter->value())
            runAnalysis();
    }
    accept();
}

void FlourAnalysisWindow::cancel()
{
    if (m_ws.Applied) {
        m_ws.clearImageWindows(false, true, true);
        m_ws.clearResults();
    }
    hide();
    storage().restore();
    reject();
}

void FlourAnalysisWindow::whenClosed()
{
    m_ws.refreshImageHints();
    m_main.showMemoryStatus();
}

void FlourAnalysisWindow::runAnalysis()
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

    m_lastFilter = uint8_t(m_filter->value());
    sift::FlourParams params;
    params.filter = m_lastFilter;
    sift::FlourResult result;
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
