/*
 * Filters the source picture in place with the median or the linear smoothing filter at a chosen
 * level. The two radio buttons share one slider, and each keeps its own level in its "tag"
 * property while the other type is chosen; applyTypeRange switches the slider's maximum and hint.
 * run() saves the picture once into the source window's restore buffer and restores it before each
 * later run. It records the last type and level so that an unchanged preview is skipped. Undo,
 * cancel and a failed or stopped run go back to the buffer, and whenClosed frees it.
 */
#include "filter_window.h"

#include "picture_view.h"
#include "picture_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace siftlab {

namespace {

const char kMedianHint[] = "Установить уровень сглаживания от 1 до 4.";
const char kLinearHint[] = "Установить уровень сглаживания от 1 до 10.";

// A missing tag, or a tag of 0 or less, reads as level 1, so a type that never stored a level
// starts the slider at 1.
int tagOf(const QWidget* w)
{
    const int tag = w->property("tag").toInt();
    return tag > 0 ? tag : 1;
}

} // namespace

FilterWindow::FilterWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("FilterForm"), QStringLiteral(" Фильтрация изображения"),
            QStringLiteral("Фильтрация изображения."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата фильтрации с текущими параметрами [Ctrl+W]."),
            QStringLiteral("Выполнить фильтрацию с текущими параметрами и закрыть окно [Enter]."),
            QStringLiteral("Не выполнять фильтрацию и закрыть окно [Alt+F4]. ") },
        parent)
    , m_typeGroup(new QGroupBox(QStringLiteral(" Фильтр "), this))
    , m_median(new QRadioButton(QStringLiteral("нелинейный &медианный фильтр"), m_typeGroup))
    , m_linear(new QRadioButton(QStringLiteral("&линейный усредняющий фильтр"), m_typeGroup))
    , m_levelGroup(new QGroupBox(QStringLiteral(" Уровень сглаживания "), this))
    , m_level(new QSlider(Qt::Horizontal, m_levelGroup))
{
    // The defaults button inherited from the base window is renamed so that its stored settings
    // and hint belong to "SB2".
    SBDefault()->setObjectName(QStringLiteral("SB2"));
    setHint(SBDefault(), QStringLiteral("Установить значения по умолчанию [Ctrl+D]."));
    BtnOK()->setDefault(true);

    m_typeGroup->setObjectName(QStringLiteral("GB1"));
    setHint(m_typeGroup, QStringLiteral("Выбрать тип фильтра."));
    m_median->setObjectName(QStringLiteral("RB1"));
    setHint(m_median, QStringLiteral("Использовать нелинейный медианный фильтр."));
    m_median->setChecked(true);
    // Each radio button's tag holds that type's level while the other type is chosen; both start
    // at 1.
    m_median->setProperty("tag", 1);
    m_linear->setObjectName(QStringLiteral("RB2"));
    setHint(m_linear, QStringLiteral("Использовать линейный усредняющий фильтр."));
    m_linear->setProperty("tag", 1);
    auto* typeLayout = new QVBoxLayout(m_typeGroup);
    typeLayout->addWidget(m_median);
    typeLayout->addWidget(m_linear);

    m_levelGroup->setObjectName(QStringLiteral("GB2"));
    setHint(m_levelGroup, QString::fromUtf8(kMedianHint));
    m_level->setObjectName(QStringLiteral("TB1"));
    // The slider starts with the median range because the median button is checked first;
    // applyTypeRange changes the maximum later.
    m_level->setRange(sift::kMedianFilterMinLevel, sift::kMedianFilterMaxLevel);
    m_level->setValue(1);
    m_level->setPageStep(1);
    m_level->setTickPosition(QSlider::TicksBelow);
    m_level->setTickInterval(1);
    auto* levelLayout = new QVBoxLayout(m_levelGroup);
    levelLayout->addWidget(m_level);

    const std::pair<const char*, void (FilterWindow::*)()> keys[] = { { "Ctrl+D", &FilterWindow::restoreDefaults },
        { "Ctrl+W", &FilterWindow::runPreview }, { "Ctrl+Z", &FilterWindow::undo } };
    for (const auto& [key, handler] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Shortcuts are ignored while a run is going, so a preview, reset or undo cannot start in
        // the middle of one.
        connect(shortcut, &QShortcut::activated, this, [this, handler] {
            if (!isRunning())
                (this->*handler)();
        });
    }

    // finish restores the listed keys for the "filter" section, including the slider maximum, both
    // checks, both tags and the level group's hint, so a linear choice comes back with its 1 ...
    // 10 range.
    finish({ m_typeGroup, m_levelGroup }, QStringLiteral("filter"),
        { QStringLiteral("TB1.Max"), QStringLiteral("TB1.Position"), QStringLiteral("RB1.Checked"),
            QStringLiteral("RB2.Checked"), QStringLiteral("RB1.Tag"), QStringLiteral("RB2.Tag"),
            QStringLiteral("GB2.Hint") });
    // Copies the level group's status tip, as it stands after the settings were restored, into its
    // tooltip.
    m_levelGroup->setToolTip(m_levelGroup->statusTip());
    // Connected after the settings were restored, which sets the buttons without the handlers.
    connect(m_median, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB1Click();
    });
    connect(m_linear, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB2Click();
    });

    // A two-level picture is filtered by the median only.
    if (m_ws.sourceWindow->picture().format() == sift::PixelFormat::Bit1) {
        // The median button is checked after the toggled handlers are connected, so a restored
        // linear choice runs RB1Click and the slider takes the median's range and level.
        m_linear->setEnabled(false);
        m_median->setChecked(true);
    }

    // No filter applied yet.
    widgets::BusyCursor busy;
    // The run record is empty and the buffer unsaved, so the first run saves the picture and does
    // not restore it beforehand.
    m_lastType = None;
    m_lastLevel = 0;
    m_bufferSaved = false;
    m_main.showMemoryStatus();
}

FilterWindow::~FilterWindow() = default;

void FilterWindow::applyTypeRange(bool median)
{
    // Lowering the maximum clamps the slider's value. Callers therefore save the old level into
    // the other button's tag before calling this.
    m_level->setMaximum(median ? sift::kMedianFilterMaxLevel : sift::kLinearFilterMaxLevel);
    setHint(m_levelGroup, QString::fromUtf8(median ? kMedianHint : kLinearHint));
}

void FilterWindow::RB1Click()
{
    // Example: the linear filter is at level 7 and the median's tag is 2. Clicking the median
    // stores 7 in the linear tag, and the maximum drops to 4, clamping the slider. The slider is
    // then set to 2.
    m_linear->setProperty("tag", m_level->value());
    applyTypeRange(true);
    m_level->setValue(tagOf(m_median));
}

void FilterWindow::RB2Click()
{
    m_median->setProperty("tag", m_level->value());
    applyTypeRange(false);
    m_level->setValue(tagOf(m_linear));
}

void FilterWindow::restoreDefaults()
{
    m_median->setChecked(true); // enables the median's choices when it was not checked
    m_median->setProperty("tag", 1);
    m_linear->setProperty("tag", 1);
    applyTypeRange(true);
    m_level->setValue(1);
    if (BtnOK()->isEnabled())
        BtnOK()->setFocus();
}

void FilterWindow::undo()
{
    // Without a saved buffer no filter has changed the picture, so there is nothing to restore.
    if (m_bufferSaved) {
        widgets::BusyCursor busy;
        m_ws.sourceWindow->restoreFromRestoreBuffer();
    }
    m_lastType = None;
    m_lastLevel = 0;
}

void FilterWindow::run()
{
    const RunType type = m_median->isChecked() ? Median : Linear;
    const int level = m_level->value();
    // The same type and level as the last completed run means the shown picture is already that
    // result, so only the focus moves to OK.
    if (type == m_lastType && level == m_lastLevel) {
        BtnOK()->setFocus();
        return;
    }
    PictureWindow* source = m_ws.sourceWindow;
    if (source->pictureEmpty())
        return;
    Busy busy(*this);
    widgets::BusyCursor cursor;
    // The buffer is saved only once, before the first run, so it always holds the unfiltered
    // picture.
    if (!m_bufferSaved) {
        if (!source->saveToRestoreBuffer())
            return;
        m_bufferSaved = true;
    }
    // Every run starts from the picture as it was before the first one.
    if (m_lastType != None && !source->restoreFromRestoreBuffer())
        return;
    // The record is set before the filter runs, and the failure and cancel path below clears it
    // again.
    m_lastType = type;
    m_lastLevel = level;

    StatusProgress progress(m_main, true);
    sift::AdjustResult result;
    bool failed = false;
    try {
        // The worker changes the picture in place: the control paints a copy of it meanwhile.
        sift::Picture& picture = source->picture();
        // The control is frozen while the worker writes into the picture, and the scope guard
        // thaws it on return or on an exception.
        source->pictureControl()->freeze();
        const auto shown = qScopeGuard([source] { source->pictureControl()->thaw(); });
        result = m_ws.runner().run(progress, [&](sift::Progress& worker) {
            return type == Median ? sift::medianFilter(picture, level, worker)
                                  : sift::linearFilter(picture, level, worker);
        });
    } catch (const std::exception& e) {
        widgets::Messages::error(widgets::kAppCaption, QString::fromUtf8(e.what()));
        failed = true;
    }
    // A thrown error or a stopped run brings back the unfiltered picture and clears the record, so
    // the next preview runs again.
    if (failed || result.outcome == sift::AdjustOutcome::Cancelled) {
        source->restoreFromRestoreBuffer();
        m_lastType = None;
        m_lastLevel = 0;
        return;
    }
    source->pictureChanged();
    // When the filter converted the picture's format, the image hints and the memory status are
    // refreshed.
    if (result.converted) {
        m_ws.refreshImageHints();
        m_main.showMemoryStatus();
    }
    if (result.outcome == sift::AdjustOutcome::Done)
        m_main.showElapsedTime(progress.elapsedMilliseconds());
}

void FilterWindow::confirm()
{
    // When the settings match the last run, run() does nothing, and OK keeps the picture already
    // shown.
    run();
    accept();
}

void FilterWindow::cancel()
{
    // Asks a running filter to stop before the picture is restored.
    m_ws.runner().requestStop();
    {
        widgets::BusyCursor busy;
        // Restores only when a run changed the picture and a buffer to restore from exists.
        if (m_lastType != None && m_bufferSaved)
            m_ws.sourceWindow->restoreFromRestoreBuffer();
    }
    storage().discardDialog();
}

void FilterWindow::whenClosed()
{
    // The buffer is kept until the window closes and is only freed here, with the memory shown
    // again.
    if (m_bufferSaved) {
        m_ws.sourceWindow->clearRestoreBuffer();
        m_main.showMemoryStatus();
    }
}

} // namespace siftlab
