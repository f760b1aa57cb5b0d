#include "groats_analysis_window.h"

#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include "analysis/groats_analysis.h"
#include "output/particle_table.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTableView>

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

GroatsAnalysisWindow::GroatsAnalysisWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("GNForm"), QStringLiteral(" Ситоскопия крупы (недодир)"),
            QStringLiteral("Ситоскопия крупы (недодир)."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата ситоскопии с текущими параметрами."),
            QStringLiteral("Выполнить ситоскопию крупы с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию крупы и закрыть окно. ") },
        parent)
{
    using P = sift::GroatsParams;
    widgets::NumberTriple::Setup level;
    level.number = 1;
    level.minimum = P::kMinLevel;
    level.maximum = P::kMaxLevel;
    level.value = P::kDefaultLevel;
    level.maxLength = 3;
    level.pageStep = 10;
    level.hint = QStringLiteral("Изменить значение уровня распознавания (0...255).");
    QGroupBox* group1 = nullptr;
    m_level
        = makeTriple(level, QStringLiteral(" Уровень распознавания "), QStringLiteral("GroupBox1"), m_ws, group1, this);
    m_level->UD()->setMinimum(1);

    widgets::NumberTriple::Setup inner;
    inner.number = 3;
    inner.minimum = P::kDefaultLevel;
    inner.maximum = P::kMaxInner;
    inner.value = P::kDefaultInner;
    inner.maxLength = 3;
    inner.pageStep = 10;
    inner.hint = QStringLiteral("Изменить значение внутреннего уровня распознавания (0...255).");
    QGroupBox* group3 = nullptr;
    m_inner
        = makeTriple(inner, QStringLiteral(" Внутренний уровень "), QStringLiteral("GroupBox3"), m_ws, group3, this);

    widgets::NumberTriple::Setup filter;
    filter.number = 2;
    filter.minimum = P::kMinFilter;
    filter.maximum = P::kMaxFilter;
    filter.value = P::kDefaultFilter;
    filter.maxLength = 4;
    filter.pageStep = 10;
    filter.hint = QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).");
    QGroupBox* group2 = nullptr;
    m_filter
        = makeTriple(filter, QStringLiteral(" Фильтр по периметру "), QStringLiteral("GroupBox2"), m_ws, group2, this);
    // Three digits can be typed, but the up-down's 1000 must still show in full.
    m_filter->E()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_filter->E()));

    // TB11Change / UD1ChangingEx for the recognition level: the inner level's minimum follows it.
    connect(m_level, &widgets::NumberTriple::valueChanged, this, [this](int value) {
        m_inner->UD()->setMinimum(sift::GroatsParams::innerMinimum(value));
        m_inner->TB()->setMinimum(sift::GroatsParams::innerMinimum(value));
    });

    for (widgets::NumberTriple* t : { m_level, m_inner, m_filter })
        t->E()->installEventFilter(this);

    finish({ group1, group3, group2 }, QStringLiteral("croup"),
        { QStringLiteral("E1.Text"), QStringLiteral("E2.Text"), QStringLiteral("TB1.Position"),
            QStringLiteral("TB2.Position"), QStringLiteral("UD1.Position"), QStringLiteral("UD2.Position"),
            QStringLiteral("E3.Text"), QStringLiteral("TB3.Position"), QStringLiteral("UD3.Position") });

    // FormCreate.
    m_lastLevel = m_lastInner = m_lastFilter = 0;
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

GroatsAnalysisWindow::~GroatsAnalysisWindow() = default;

bool GroatsAnalysisWindow::eventFilter(QObject* watched, QEvent* event)
{
    // E1KeyDown (all three edits): Enter runs the preview.
    if ((watched == m_level->E() || watched == m_inner->E() || watched == m_filter->E()) && isEnterKey(event)) {
        if (!isRunning())
            runPreview();
        return true;
    }
    return AnalysisToolWindow::eventFilter(watched, event);
}

void GroatsAnalysisWindow::copyEdits()
{
    m_level->copyEditToTrackBar();
    m_filter->copyEditToTrackBar();
    m_inner->copyEditToTrackBar();
}

void GroatsAnalysisWindow::runPreview()
{
    copyEdits();
    runAnalysis();
}

void GroatsAnalysisWindow::restoreDefaults()
{
    using P = sift::GroatsParams;
    m_level->setValue(P::kDefaultLevel);
    m_inner->TB()->setMinimum(P::innerMinimum(P::kDefaultLevel));
    m_inner->UD()->setMinimum(P::innerMinimum(P::kDefaultLevel));
    m_filter->setValue(P::kDefaultFilter);
    m_inner->setValue(P::kDefaultInner);
}

void GroatsAnalysisWindow::confirm()
{
    if (!m_ws.Applied) {
        runAnalysis();
    } else {
        copyEdits();
        if (m_lastLevel != m_level->value() || m_lastFilter != m_filter->value() || m_lastInner != m_inner->value())
            runAnalysis();
    }
    accept();
}

void GroatsAnalysisWindow::cancel()
{
    if (m_ws.Applied) {
        m_ws.clearImageWindows(false, true, true);
        m_ws.clearResults();
    }
    hide();
    storage().restore();
    reject();
}

void GroatsAnalysisWindow::whenClosed()
{
    m_ws.refreshImageHints();
    m_main.showMemoryStatus();
}

void GroatsAnalysisWindow::runAnalysis()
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

    m_lastLevel = m_level->value();
    m_lastFilter = uint16_t(m_filter->value());
    m_lastInner = m_inner->value();
    sift::GroatsParams params;
    params.level = m_lastLevel;
    params.filter = m_lastFilter;
    params.inner = m_lastInner;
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
