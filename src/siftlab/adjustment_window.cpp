/*
 * A modal dialog that adjusts the source window's picture with six effects, one group each of a
 * number triple and a preview button. On construction it saves the current picture to the restore
 * buffer and clears the workspace's Applied flag. Each preview restores that buffer if Applied is
 * set, runs one effect in place through the workspace runner, then sets Applied. Apply saves the
 * result as the new baseline, OK runs the typed values when nothing was previewed, and Cancel
 * reloads the source image. m_running blocks buttons, Enter and closing while an effect runs, and
 * done clears the buffer once.
 */
#include "adjustment_window.h"

#include "picture_view.h"
#include "picture_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "toolbar_icons.h"
#include "widgets/busy_cursor.h"
#include "widgets/messages.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "widgets/whole_title.h"
#include "workspace.h"

#include "imaging/adjust_outcome.h"
#include "shell/status_text.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace siftlab {

namespace {

// One group's caption, value range, edit length in characters (4 fits "-100") and hint; entry g-1
// describes group g.
struct GroupText {
    const char* caption;
    int minimum;
    int maximum;
    int maxLength;
    const char* hint;
};

const GroupText kGroups[6] = {
    { " Контраст ", -100, 100, 4, "Изменение значения контраста (-100...100)." },
    { " Яркость", -100, 100, 4, "Изменение значения яркости (-100...100)." },
    { " Насыщенность", -100, 100, 4, "Изменение значения насыщенности (-100...100)." },
    { "Освещённость", -100, 100, 4, "Изменение значения освещённости (-100...100)." },
    { " Сглаживание", 0, 100, 3, "Изменить значение эффекта сглаживания (0...100)." },
    { " Инвертирование", 0, 255, 3, "Изменить значение эффекта инвертирования (0...255)" },
};

// The same text serves as tool tip and as status-bar text.
void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

} // namespace

AdjustmentWindow::AdjustmentWindow(ToolHost& main, QWidget* parent)
    : QDialog(parent)
    , m_main(main)
    , m_ws(main.workspace())
    , m_restore(new QPushButton(QStringLiteral("Восстановить"), this))
    , m_apply(new QPushButton(QStringLiteral("Применить"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("EffForm"));
    setWindowTitle(QStringLiteral(" Настройка изображения"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    // Groups are numbered 1..6. The number goes to the triple, is stored as the "tag" property and
    // is captured by the lambdas, and preview casts it to sift::Effect.
    for (int g = 1; g <= 6; ++g) {
        const GroupText& t = kGroups[g - 1];
        auto* box = new QGroupBox(QString::fromUtf8(t.caption), this);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(g));
        widgets::NumberTriple::Setup setup;
        setup.number = g;
        setup.minimum = t.minimum;
        setup.maximum = t.maximum;
        setup.value = 0;
        setup.maxLength = t.maxLength;
        setup.pageStep = 10;
        setup.hint = QString::fromUtf8(t.hint);
        auto* triple = new widgets::NumberTriple(setup, &m_ws.UpDownDriving, &m_ws.TrackBarDriving, box);
        triple->TB()->setTickPosition(QSlider::NoTicks);
        // Digits, the minus sign and Backspace.
        triple->E()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), triple->E()));
        triple->setProperty("tag", g);
        auto* preview = new QToolButton(box);
        preview->setObjectName(QStringLiteral("SB%1").arg(g));
        preview->setIcon(toolIcon(ToolIcon::Preview));
        preview->setIconSize(QSize(20, 20));
        preview->setProperty("tag", g);
        auto* row = new QHBoxLayout(box);
        row->addWidget(triple, 1);
        row->addWidget(preview);
        layout->addWidget(box);
        m_groups[std::size_t(g - 1)] = box;
        m_triples[std::size_t(g - 1)] = triple;
        m_previews[std::size_t(g - 1)] = preview;

        // Any value change in one group zeroes the other five.
        connect(triple, &widgets::NumberTriple::valueChanged, this, [this, g] { groupChanged(g); });
        connect(preview, &QToolButton::clicked, this, [this, g] { SBClick(g); });
        // Installed after the triple's own filter, so it sees Enter first.
        triple->E()->installEventFilter(this);
    }

    auto* extra = new QGroupBox(QStringLiteral("Дополнительно"), this);
    extra->setObjectName(QStringLiteral("GroupBox7"));
    m_restore->setObjectName(QStringLiteral("BtnRestore"));
    setHint(m_restore, QStringLiteral("Восстановить изображение из файла."));
    m_apply->setObjectName(QStringLiteral("BtnApply"));
    setHint(m_apply, QStringLiteral("Применить текущие настройки."));
    // The buttons were created with the dialog as parent and are moved into the extra box before
    // being laid out there.
    m_restore->setParent(extra);
    m_apply->setParent(extra);
    auto* extraRow = new QHBoxLayout(extra);
    extraRow->addWidget(m_restore);
    extraRow->addWidget(m_apply);
    layout->addWidget(extra);

    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton* b : { m_restore, m_apply, m_ok, m_cancel })
        b->setAutoDefault(false); // Enter belongs to the edits
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_restore, &QPushButton::clicked, this, [this] { BtnRestoreClick(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });

    adjustSize();
    // Centres the dialog on the host's geometry once adjustSize has given it its final size.
    move(m_main.hostGeometry().center() - rect().center());

    // The picture as it is now is kept for the restore button and the cancel.
    widgets::BusyCursor busy;
    m_width = m_ws.sourceWindow->picture().width();
    m_height = m_ws.sourceWindow->picture().height();
    // The buffer is saved before Applied is cleared, so the first preview runs on the picture as
    // it is now, with no restore.
    m_ws.sourceWindow->saveToRestoreBuffer();
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

AdjustmentWindow::~AdjustmentWindow() = default;

void AdjustmentWindow::showFor(ToolHost& main)
{
    Workspace& ws = main.workspace();
    // Effects need a 24-bit picture; converted tells whether the picture was changed to get one.
    const bool converted = ws.sourceWindow->ensureTrueColour();
    if (ws.sourceWindow->picture().format() != sift::PixelFormat::Bit24)
        return; // the conversion failed and said so
    int result = QDialog::Rejected;
    {
        AdjustmentWindow window(main, main.hostWidget());
        result = window.exec();
    }
    // A rejected dialog also undoes the colour conversion by reloading; an accepted one keeps the
    // converted picture.
    if (result == QDialog::Rejected && converted)
        ws.reloadSourceImage();
    ws.refreshImageHints();
}

QSlider* AdjustmentWindow::TB(int g) const
{
    return group(g)->TB();
}

QLineEdit* AdjustmentWindow::E(int g) const
{
    return group(g)->E();
}

widgets::UpDown* AdjustmentWindow::UD(int g) const
{
    return group(g)->UD();
}

void AdjustmentWindow::groupChanged(int g)
{
    // Setting the other triples below fires their valueChanged again, and this flag turns those
    // nested calls into no-ops. Entering 30 for contrast sets the five others to 0 with no further
    // resets.
    if (m_resetting)
        return;
    m_resetting = true;
    for (int h = 1; h <= 6; ++h)
        if (h != g) {
            TB(h)->setValue(0);
            UD(h)->setPosition(0); // the shared guards may keep the trackbar from carrying it
            E(h)->setText(QStringLiteral("0"));
        }
    m_resetting = false;
}

void AdjustmentWindow::resetAll()
{
    // Same guard as groupChanged, so zeroing all six does not set off its resets.
    m_resetting = true;
    for (int h = 1; h <= 6; ++h) {
        TB(h)->setValue(0);
        UD(h)->setPosition(0);
        E(h)->setText(QStringLiteral("0"));
    }
    m_resetting = false;
}

void AdjustmentWindow::copyEditsToTrackBars()
{
    // An edit that does not hold a whole number (only "-", say) leaves its trackbar as it is.
    for (widgets::NumberTriple* triple : m_triples)
        triple->copyEditToTrackBar();
}

void AdjustmentWindow::runNonZeroEffects()
{
    // Groups run in order 1..6, each through preview, which starts again from the restore buffer
    // whenever Applied is set.
    for (int g = 1; g <= 6; ++g)
        if (TB(g)->value() != 0)
            preview(g);
}

void AdjustmentWindow::SBClick(int g)
{
    if (m_running)
        return;
    // Preview reads the trackbar, not the edit, so the typed value is copied over first.
    group(g)->copyEditToTrackBar();
    preview(g);
}

void AdjustmentWindow::preview(int g)
{
    const int p = TB(g)->value();
    PictureWindow* source = m_ws.sourceWindow;
    // Every entry point checks m_running, and closeEvent also waits on it.
    m_running = true;
    setControlsEnabled(false);
    {
        widgets::BusyCursor busy;
        // Every preview starts from the same picture.
        bool ready = true;
        if (m_ws.Applied) {
            // If the buffer cannot be restored, no effect runs and Applied stays set.
            ready = source->restoreFromRestoreBuffer();
            if (ready)
                m_ws.Applied = false;
        }
        if (ready) {
            sift::AdjustResult result;
            {
                // The worker changes the picture in place: the control paints a copy of it meanwhile.
                sift::Picture& picture = source->picture();
                source->pictureControl()->freeze();
                // The guard thaws the control on every way out of this block, including an
                // exception thrown from the run.
                const auto shown = qScopeGuard([source] { source->pictureControl()->thaw(); });
                const auto effect
                    = [&](sift::Progress& worker) { return sift::applyEffect(picture, sift::Effect(g), p, worker); };
                // Only smoothing runs with a status-bar progress; the other effects pass a
                // sift::NullProgress.
                if (g == int(sift::Effect::Smoothing)) {
                    StatusProgress progress(
                        m_main, true, StatusProgress::Message::Trimmed); // the long one: a bar, and Esc stops it
                    result = m_ws.runner().run(progress, effect);
                } else {
                    sift::NullProgress none;
                    result = m_ws.runner().run(none, effect, false);
                }
            }
            // A cancelled run is undone from the buffer and Applied stays false; any other outcome
            // counts as a change.
            if (result.outcome == sift::AdjustOutcome::Cancelled) {
                source->restoreFromRestoreBuffer();
            } else {
                source->pictureChanged();
                m_ws.Applied = true;
            }
        }
    }
    setControlsEnabled(true);
    m_running = false;
}

void AdjustmentWindow::BtnApplyClick()
{
    if (m_running)
        return;
    // Edits are copied first, so a value typed without pressing Enter is applied too.
    copyEditsToTrackBars();
    runNonZeroEffects();
    // Applied is set only if some effect ran. The result then becomes the new baseline and every
    // group returns to 0. Applied stays true, so a later Cancel still reloads the source image.
    if (m_ws.Applied) {
        widgets::BusyCursor busy;
        m_ws.sourceWindow->saveToRestoreBuffer();
        resetAll();
    }
}

void AdjustmentWindow::BtnRestoreClick()
{
    if (m_running)
        return;
    widgets::BusyCursor busy;
    // The reloaded picture is converted to true colour again before it is saved as the new
    // baseline.
    m_ws.reloadSourceImage();
    m_ws.sourceWindow->ensureTrueColour();
    resetAll();
    m_ws.Applied = false;
    m_ws.sourceWindow->saveToRestoreBuffer();
}

void AdjustmentWindow::confirm()
{
    if (m_running)
        return;
    // After a preview the picture is kept as shown; otherwise the typed values are run now.
    if (!m_ws.Applied) {
        copyEditsToTrackBars();
        runNonZeroEffects();
    }
    accept();
}

void AdjustmentWindow::cancel()
{
    if (m_running)
        return;
    // With no run the picture is untouched and nothing needs reloading.
    if (m_ws.Applied)
        m_ws.reloadSourceImage();
    reject();
}

void AdjustmentWindow::done(int result)
{
    // Accept and reject both end here; m_closed makes the cleanup run once even if done is called
    // again.
    QDialog::done(result);
    if (m_closed)
        return;
    m_closed = true;
    // whenClosed.
    widgets::BusyCursor busy;
    m_ws.sourceWindow->clearRestoreBuffer();
    m_main.showMemoryStatus();
    m_ws.refreshImageHints();
}

void AdjustmentWindow::setControlsEnabled(bool enabled)
{
    for (QGroupBox* box : m_groups)
        box->setEnabled(enabled);
    for (QPushButton* b : { m_restore, m_apply, m_ok, m_cancel })
        b->setEnabled(enabled);
}

void AdjustmentWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is swallowed, so unlike a plain QDialog it never rejects; only Cancel or closing
        // by the window system ends the dialog that way.
        m_ws.runner().requestStop(); // stops a running smoothing; the window stays
        return;
    }
    QDialog::keyPressEvent(event);
}

void AdjustmentWindow::closeEvent(QCloseEvent* event)
{
    // Closing by the window system counts as "Отмена", and waits for a running preview.
    event->ignore();
    // While a preview runs, the close is ignored and nothing is queued.
    if (!m_running)
        cancel();
}

bool AdjustmentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in one of the six edits previews that group; for any other watched object the key
        // is passed on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            for (int g = 1; g <= 6; ++g)
                if (watched == E(g)) {
                    // An empty edit still consumes Enter but previews nothing.
                    if (!E(g)->text().isEmpty())
                        SBClick(g);
                    return true;
                }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace siftlab
