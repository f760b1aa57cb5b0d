#include "analysis_tool_window.h"

#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/whole_title.h"

#include "analysis/contour_result.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "toolbar_icons.h"
#include "widgets/messages.h"
#include "workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace siftlab {

AnalysisToolWindow::AnalysisToolWindow(ToolHost& main, const Texts& texts, QWidget* parent)
    : QDialog(parent)
    , m_main(main)
    , m_ws(main.workspace())
    , m_default(new QToolButton(this))
    , m_preview(texts.previewName.isEmpty() ? nullptr : new QToolButton(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    setHint(this, texts.hint);
    // A tool window without border icons: no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_default->setObjectName(QStringLiteral("SBDefault"));
    m_default->setIcon(toolIcon(ToolIcon::Defaults));
    setHint(m_default, QStringLiteral("Установить значения по умолчанию."));
    if (m_preview) {
        m_preview->setObjectName(texts.previewName);
        m_preview->setIcon(toolIcon(ToolIcon::Preview));
        setHint(m_preview, texts.previewHint);
        connect(m_preview, &QToolButton::clicked, this, [this] { previewClick(); });
    }
    for (QToolButton* b : { m_default, m_preview }) {
        if (!b)
            continue;
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(false);
    }
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    setHint(m_ok, texts.okHint);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    setHint(m_cancel, texts.cancelHint);
    // Enter belongs to the edits (it runs the preview); the buttons take it only when focused.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    connect(m_default, &QToolButton::clicked, this, [this] { restoreDefaults(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
}

AnalysisToolWindow::~AnalysisToolWindow() = default;

void AnalysisToolWindow::setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

sift::DisplayOptions AnalysisToolWindow::displayOptions() const
{
    return m_ws.Display;
}

bool AnalysisToolWindow::isEnterKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void AnalysisToolWindow::finish(const QList<QWidget*>& groups, const QString& section, const QStringList& properties)
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_default);
    if (m_preview)
        buttons->addWidget(m_preview);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* group : groups)
        layout->addWidget(group);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    move(m_main.hostGeometry().center() - rect().center());

    widgets::FormStorage::Options options;
    options.restorePosition = m_restoresPosition;
    options.restoreOnShow = false; // restored now: the window's values are read when it is created
    m_storage = std::make_unique<widgets::FormStorage>(this, section, options);
    m_storage->addProperties(properties);
    m_storage->restore();
}

AnalysisToolWindow::Busy::Busy(AnalysisToolWindow& window)
    : m_window(window)
    , m_focus(QApplication::focusWidget())
{
    m_window.m_running = true;
    m_window.setControlsEnabled(false);
}

AnalysisToolWindow::Busy::~Busy()
{
    m_window.setControlsEnabled(true);
    m_window.m_running = false;
    if (m_focus && m_window.isAncestorOf(m_focus) && m_window.isVisible())
        m_focus->setFocus();
}

void AnalysisToolWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(enabled);
}

void AnalysisToolWindow::handleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_ws.runner().requestStop();
        event->accept();
    }
}

void AnalysisToolWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc stops a run; it never closes the window (QDialog would reject it).
    if (event->key() == Qt::Key_Escape)
        handleKey(event);
    else
        QDialog::keyPressEvent(event);
}

void AnalysisToolWindow::closeEvent(QCloseEvent* event)
{
    // The window system's close (Alt+F4) is Cancel, so that what the previews did is undone;
    // during a run the run's own close handling keeps it until the run has ended.
    event->ignore();
    if (!m_running && isVisible())
        cancel();
}

bool AnalysisToolWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // The hints of the tool window go to the main window's message panel as every hint does.
        m_main.showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void AnalysisToolWindow::done(int result)
{
    if (result == QDialog::Accepted)
        m_ws.LastAnalysisTitle = windowTitle();
    QDialog::done(result);
    if (!m_closed) {
        m_closed = true;
        whenClosed();
    }
}

void AnalysisToolWindow::runContourExtraction(const std::function<sift::ContourResult(sift::Progress&)>& engine)
{
    PictureWindow* numbers = m_ws.numberWindow;
    Busy busy(*this);
    StatusProgress status(m_main, true);
    numbers->pictureControl()->hide();
    numbers->setPicture(sift::Picture());
    m_ws.Applied = false;

    sift::ContourResult result;
    try {
        result = m_ws.runner().run(status, engine);
    } catch (const std::exception& e) {
        status.end();
        widgets::Messages::error(QString::fromUtf8(sift::kContourCaption), QString::fromUtf8(e.what()));
        result.outcome = sift::AnalysisOutcome::Cancelled;
    }

    switch (result.outcome) {
    case sift::AnalysisOutcome::NoResources:
        widgets::Messages::info(QString::fromUtf8(sift::kFlourCaption), QString::fromUtf8(sift::kNoResourcesMessage));
        [[fallthrough]];
    case sift::AnalysisOutcome::Cancelled:
        m_ws.Applied = false;
        numbers->clearPicture();
        break;
    case sift::AnalysisOutcome::NothingFound:
        m_ws.Applied = true;
        widgets::Messages::info(QString::fromUtf8(sift::kContourCaption), QString::fromUtf8(sift::kNoObjectsMessage));
        numbers->clearPicture();
        break;
    case sift::AnalysisOutcome::Done:
        m_ws.Applied = true;
        numbers->setPicture(std::move(result.numbersPicture));
        break;
    }
    m_ws.clearLabelPositions();
    numbers->pictureControl()->show();
}

void AnalysisToolWindow::runParticleAnalysis(const ParticleRun& run,
    const std::function<sift::AnalysisOutcome(sift::Progress&)>& engine, const std::function<void()>& showDone)
{
    PictureWindow* length = m_ws.lengthWindow;
    PictureWindow* numbers = m_ws.numberWindow;
    ResultsWindow* results = m_ws.resultsWindow;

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
    if (!run.keepNumbersPicture)
        numbers->setPicture(sift::Picture());
    m_ws.clearResults();
    results->model().update([&run](sift::ResultsTable& table) { table.setParticleTitles(run.lightColumn); });
    m_ws.Applied = false;

    sift::AnalysisOutcome outcome = sift::AnalysisOutcome::Cancelled;
    try {
        outcome = m_ws.runner().run(status, engine);
    } catch (const std::exception& e) {
        status.end();
        widgets::Messages::error(run.caption, QString::fromUtf8(e.what()));
        outcome = sift::AnalysisOutcome::Cancelled;
    }
    if (outcome == sift::AnalysisOutcome::NothingFound && run.nothingFoundCaption.isEmpty())
        outcome = sift::AnalysisOutcome::Cancelled;

    switch (outcome) {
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
        widgets::Messages::info(run.nothingFoundCaption, QString::fromUtf8(sift::kNoObjectsMessage));
        length->clearPicture();
        numbers->clearPicture();
        m_ws.clearResults();
        break;
    case sift::AnalysisOutcome::Done:
        m_ws.Applied = true;
        showDone();
        break;
    }
    m_ws.UnitsArePixels = true;

    // Busy state off.
    results->autoSizeColumns();
    results->grid()->viewport()->show();
    length->pictureControl()->show();
    numbers->pictureControl()->show();
}

// Runs over several files (the batch windows, the bran evaluation, the album).

void AnalysisToolWindow::showInPanel(int panel, const QString& text)
{
    ToolHost* host = &m_main;
    const auto show = [host, panel, text] { host->panel(panel)->setText(text); };
    if (QThread::currentThread() == thread())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
}

std::function<void(std::size_t, int, int)> AnalysisToolWindow::fileDescriber(
    const std::vector<std::string>& paths, bool colour)
{
    const QString kind = colour ? QStringLiteral(" Цветное (24 бита) - ") : QStringLiteral(" Чёрно-белое (1 бит) - ");
    return [this, &paths, kind](std::size_t index, int width, int height) {
        const QString path
            = QDir::toNativeSeparators(QFileInfo(QString::fromStdString(paths[index])).absoluteFilePath());
        showInPanel(3, QStringLiteral(" %1 x %2").arg(width).arg(height) + kind + path);
    };
}

void AnalysisToolWindow::runOverFiles(bool tableRun,
    const std::function<void(sift::Progress& progress, const std::function<void(std::size_t, std::size_t)>& counter)>&
        work)
{
    ResultsWindow* results = m_ws.resultsWindow;
    Busy busy(*this);
    StatusProgress status(m_main, true);
    if (tableRun)
        results->grid()->viewport()->hide();
    // The work runs the core through the workspace's runner with `status` as its display. The file
    // counter is called on the worker: it waits until this thread has shown the number, so each
    // file's number stands while that file is worked on.
    const auto counter = [this](std::size_t number, std::size_t count) {
        showInPanel(2, QStringLiteral(" Файл: %1/%2").arg(number).arg(count));
    };
    work(status, counter);
    status.end();
    if (tableRun) {
        m_ws.UnitsArePixels = true;
        results->autoSizeColumns();
        results->grid()->viewport()->show();
    }
}

void AnalysisToolWindow::showFilesTable(const std::function<void(sift::ResultsTable&)>& fill)
{
    if (!fill) {
        m_ws.clearResults();
        return;
    }
    m_ws.resultsWindow->model().update(fill);
    m_ws.ResultsPresent = true;
    m_ws.LastAnalysis.clear(); // a run over files: the journal names no single analysis
}

} // namespace siftlab
