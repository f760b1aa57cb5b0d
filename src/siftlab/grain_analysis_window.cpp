#include "grain_analysis_window.h"

#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "analysis/grain_analysis.h"
#include "output/particle_table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace siftlab {

namespace {

QSpinBox* makeSpinBox(const QString& name, int minimum, int maximum, int value, const QString& hint, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSingleStep(1);
    box->setToolTip(hint);
    box->setStatusTip(hint);
    return box;
}

QLabel* makeLabel(const QString& name, const QString& text, QSpinBox* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

GrainAnalysisWindow::GrainAnalysisWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("GGForm"), QStringLiteral(" Ситоскопия зерна"), QStringLiteral("Ситоскопия зерна."),
            QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата ситоскопии с текущими параметрами."),
            QStringLiteral("Выполнить ситоскопию зерна с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию зерна и закрыть окно. ") },
        parent)
{
    using P = sift::GrainParams;
    auto* group1 = new QGroupBox(QStringLiteral(" Уровень распознавания "), this);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    setHint(group1, QStringLiteral("Изменить значение уровня распознавания (Alt-я)."));
    m_threshold = makeSpinBox(QStringLiteral("UD1"), P::kMinThreshold, P::kMaxThreshold, P::kDefaultThreshold,
        QStringLiteral("Изменить значение уровня распознавания (1...255)."), group1);
    m_threshold->findChild<QLineEdit*>()->setMaxLength(3);
    auto* layout1 = new QGridLayout(group1);
    layout1->addWidget(
        makeLabel(QStringLiteral("UD1_Label"), QStringLiteral("порог &яркости"), m_threshold, group1), 0, 0);
    layout1->addWidget(m_threshold, 0, 1);

    auto* group2 = new QGroupBox(QStringLiteral(" Фильтр по длине"), this);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    setHint(group2, QStringLiteral("Установить значение фильтра по длине объекта."));
    m_minimum = makeSpinBox(QStringLiteral("UD2"), P::kMinMinSize, P::kMaxMinSize, P::kDefaultMinSize,
        QStringLiteral("Установить минимальную длину объекта (в пикселях)."), group2);
    m_maximum = makeSpinBox(QStringLiteral("UD3"), P::kMinMaxSize, P::kMaxMaxSize, P::kDefaultMaxSize,
        QStringLiteral("Установить максимальную длину объекта (в пикселях)."), group2);
    QLabel* minimumLabel
        = makeLabel(QStringLiteral("UD2_Label"), QStringLiteral("&минимальный размер"), m_minimum, group2);
    setHint(minimumLabel, QStringLiteral("Установить минимальную длину объекта (Alt-м)."));
    QLabel* maximumLabel
        = makeLabel(QStringLiteral("UD3_Label"), QStringLiteral("мак&симальный размер"), m_maximum, group2);
    setHint(maximumLabel, QStringLiteral("Установить максимальную длину объекта (Alt-с)."));
    auto* layout2 = new QGridLayout(group2);
    layout2->addWidget(minimumLabel, 0, 0);
    layout2->addWidget(m_minimum, 0, 1);
    layout2->addWidget(maximumLabel, 1, 0);
    layout2->addWidget(m_maximum, 1, 1);

    // UD2Change and UD3Change: each limit follows the other's value.
    connect(m_minimum, &QSpinBox::valueChanged, this, [this](int value) { m_maximum->setMinimum(value); });
    connect(m_maximum, &QSpinBox::valueChanged, this, [this](int value) { m_minimum->setMaximum(value); });

    // The defaults button of this window is SB2.
    SBDefault()->setObjectName(QStringLiteral("SB2"));
    BtnOK()->setDefault(true);

    finish({ group1, group2 }, QStringLiteral("grain"),
        { QStringLiteral("UD1.Value"), QStringLiteral("UD2.Value"), QStringLiteral("UD3.Value"),
            QStringLiteral("UD2.MaxValue"), QStringLiteral("UD3.MinValue") });

    // FormCreate.
    m_lastThreshold = 0;
    m_lastMinimum = 0;
    m_lastMaximum = 0xFFFFFFFFu;
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

GrainAnalysisWindow::~GrainAnalysisWindow() = default;

void GrainAnalysisWindow::runPreview()
{
    runAnalysis();
}

void GrainAnalysisWindow::restoreDefaults()
{
    using P = sift::GrainParams;
    m_threshold->setValue(P::kDefaultThreshold);
    m_minimum->setValue(P::kDefaultMinSize);
    m_minimum->setMaximum(P::kDefaultMaxSize);
    m_maximum->setValue(P::kDefaultMaxSize);
    m_maximum->setMinimum(P::kDefaultMinSize);
    BtnOK()->setFocus();
}

void GrainAnalysisWindow::confirm()
{
    const bool same = m_ws.Applied && uint32_t(m_threshold->value()) == uint32_t(m_lastThreshold)
        && uint32_t(m_minimum->value()) == m_lastMinimum && uint32_t(m_maximum->value()) == m_lastMaximum;
    if (!same)
        runAnalysis();
    accept();
}

void GrainAnalysisWindow::cancel()
{
    if (m_ws.Applied) {
        m_ws.clearImageWindows(false, true, true);
        m_ws.clearResults();
    }
    hide();
    storage().restore();
    reject();
}

void GrainAnalysisWindow::whenClosed()
{
    m_ws.refreshImageHints();
    m_main.showMemoryStatus();
}

void GrainAnalysisWindow::runAnalysis()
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

    m_lastThreshold = uint8_t(m_threshold->value());
    m_lastMinimum = uint32_t(m_minimum->value());
    m_lastMaximum = uint32_t(m_maximum->value());
    sift::GrainParams params;
    params.threshold = m_lastThreshold;
    params.minSize = int(m_lastMinimum);
    params.maxSize = int(m_lastMaximum);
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
