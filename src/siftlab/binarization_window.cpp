#include "binarization_window.h"

#include "picture_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include "analysis/binarization.h"
#include "shell/status_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace siftlab {

namespace {

// The status bar of a binarization: the conventions of every long operation, except that the
// message names Esc without the leading blank.
class BinarizationProgress final : public sift::Progress {
public:
    explicit BinarizationProgress(ToolHost& main)
        : m_main(main)
        , m_status(main, true)
    {
    }
    void begin(long max) override
    {
        m_status.begin(max);
        m_main.panel(3)->setText(QString::fromStdString(sift::progressMessage(true)).trimmed());
    }
    bool step(long position) override { return m_status.step(position); }
    void end() override { m_status.end(); }

private:
    ToolHost& m_main;
    StatusProgress m_status;
};

widgets::NumberTriple* makeLimit(
    int tag, const QString& caption, const QString& hint, Workspace& ws, QGroupBox*& group, QWidget* parent)
{
    group = new QGroupBox(caption, parent);
    group->setObjectName(QStringLiteral("GroupBox%1").arg(tag));
    widgets::NumberTriple::Setup setup;
    setup.number = tag;
    setup.minimum = sift::BinarizationParams::kMinLimit;
    setup.maximum = sift::BinarizationParams::kMaxLimit;
    setup.value = tag == 1 ? sift::BinarizationParams::kDefaultLower : sift::BinarizationParams::kDefaultUpper;
    setup.maxLength = 3;
    setup.pageStep = 10;
    setup.hint = hint;
    setup.linked = false; // trackBarMoved and upDownChanging link the two limits as well
    auto* triple = new widgets::NumberTriple(setup, &ws.UpDownDriving, &ws.TrackBarDriving, group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(triple);
    return triple;
}

} // namespace

BinarizationWindow::BinarizationWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("Form1Bit"), QStringLiteral(" Бинаризация"),
            QStringLiteral("Бинаризация исходного изображения."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата бинаризации с текущими параметрами."),
            QStringLiteral("Выполнить бинаризацию с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять бинаризацию изображения и закрыть окно. ") },
        parent)
{
    QGroupBox* group1 = nullptr;
    QGroupBox* group2 = nullptr;
    m_lower = makeLimit(1, QStringLiteral(" Нижний предел"), QStringLiteral("Нижний предел бинаризации (0...255)."),
        m_ws, group1, this);
    m_upper = makeLimit(2, QStringLiteral(" Верхний предел"), QStringLiteral("Верхний предел бинаризации (0...255)."),
        m_ws, group2, this);
    // The designed ranges: UD2 starts at the lower limit's default; TB2 keeps 0 ... 255 until
    // TB1 first moves.
    UD2()->setMinimum(sift::BinarizationParams::kDefaultLower);

    connect(TB1(), &QSlider::valueChanged, this, [this](int position) { trackBarMoved(1, position); });
    connect(TB2(), &QSlider::valueChanged, this, [this](int position) { trackBarMoved(2, position); });
    connect(UD1(), &widgets::UpDown::changingEx, this, [this](int value) { upDownChanging(1, value); });
    connect(UD2(), &widgets::UpDown::changingEx, this, [this](int value) { upDownChanging(2, value); });
    // Installed after the triple's own filter, so it sees each key first (E1KeyDown).
    E1()->installEventFilter(this);
    E2()->installEventFilter(this);

    finish({ group1, group2 }, QStringLiteral("binarization"),
        { QStringLiteral("E1.Text"), QStringLiteral("E2.Text"), QStringLiteral("TB1.Position"),
            QStringLiteral("TB2.Position"), QStringLiteral("UD1.Position"), QStringLiteral("UD2.Position"),
            QStringLiteral("TB1.Max"), QStringLiteral("TB2.Min"), QStringLiteral("UD1.Max"),
            QStringLiteral("UD2.Min") });

    // FormCreate.
    widgets::BusyCursor busy;
    m_ws.sourceWindow->saveToRestoreBuffer();
    m_ws.Applied = false;
    m_lastLower = m_lastUpper = 0;
    m_main.showMemoryStatus();
}

BinarizationWindow::~BinarizationWindow() = default;

QSlider* BinarizationWindow::TB1() const
{
    return m_lower->TB();
}

QSlider* BinarizationWindow::TB2() const
{
    return m_upper->TB();
}

widgets::UpDown* BinarizationWindow::UD1() const
{
    return m_lower->UD();
}

widgets::UpDown* BinarizationWindow::UD2() const
{
    return m_upper->UD();
}

QLineEdit* BinarizationWindow::E1() const
{
    return m_lower->E();
}

QLineEdit* BinarizationWindow::E2() const
{
    return m_upper->E();
}

void BinarizationWindow::trackBarMoved(int tag, int position)
{
    m_ws.TrackBarDriving = true;
    if (tag == 1) {
        if (!m_ws.UpDownDriving)
            UD1()->setPosition(position);
        TB2()->setMinimum(position);
        UD2()->setMinimum(position);
    } else {
        if (!m_ws.UpDownDriving)
            UD2()->setPosition(position);
        TB1()->setMaximum(position);
        UD1()->setMaximum(position);
    }
    m_ws.TrackBarDriving = false;
}

void BinarizationWindow::upDownChanging(int tag, int newValue)
{
    m_ws.UpDownDriving = true;
    if (!m_ws.TrackBarDriving)
        (tag == 1 ? TB1() : TB2())->setValue(newValue);
    m_ws.UpDownDriving = false;
}

bool BinarizationWindow::eventFilter(QObject* watched, QEvent* event)
{
    // E1KeyDown: every key pressed in an edit runs the preview before the edit sees the key, so
    // the preview takes the text as it was before that key.
    if ((watched == E1() || watched == E2()) && event->type() == QEvent::KeyPress && !isRunning())
        runPreview();
    return AnalysisToolWindow::eventFilter(watched, event);
}

void BinarizationWindow::runPreview()
{
    m_lower->copyEditToTrackBar();
    m_upper->copyEditToTrackBar();
    runBinarization();
}

void BinarizationWindow::restoreDefaults()
{
    TB1()->setValue(sift::BinarizationParams::kDefaultLower);
    TB2()->setMinimum(sift::BinarizationParams::kDefaultLower);
    UD2()->setMinimum(sift::BinarizationParams::kDefaultLower);
    TB2()->setValue(sift::BinarizationParams::kDefaultUpper);
    UD1()->setMaximum(sift::BinarizationParams::kDefaultUpper);
    TB1()->setMaximum(sift::BinarizationParams::kDefaultUpper);
    // With an upper limit below 35 the first step was clipped by TB1's old maximum; now that the
    // range is open again the lower limit takes its default.
    TB1()->setValue(sift::BinarizationParams::kDefaultLower);
}

void BinarizationWindow::confirm()
{
    if (!(m_ws.Applied && TB1()->value() == m_lastLower && TB2()->value() == m_lastUpper))
        runBinarization();
    accept();
}

void BinarizationWindow::cancel()
{
    {
        widgets::BusyCursor busy;
        if (m_ws.Applied)
            m_ws.sourceWindow->restoreFromRestoreBuffer();
    }
    hide();
    storage().restore();
    reject();
}

void BinarizationWindow::whenClosed()
{
    widgets::BusyCursor busy;
    m_ws.sourceWindow->clearRestoreBuffer();
    m_main.showMemoryStatus();
    if (m_ws.Applied)
        m_ws.refreshImageHints();
}

void BinarizationWindow::runBinarization()
{
    Busy busy(*this);
    BinarizationProgress progress(m_main);
    PictureWindow* source = m_ws.sourceWindow;
    // Every run starts from the picture as it was when the window opened.
    if (m_ws.Applied) {
        source->restoreFromRestoreBuffer();
        m_ws.Applied = false;
    }
    m_lastLower = TB1()->value();
    m_lastUpper = TB2()->value();
    sift::BinarizationParams params;
    params.lower = m_lastLower;
    params.upper = m_lastUpper;
    sift::BinarizationResult result;
    try {
        const sift::Picture& picture = source->picture();
        result
            = m_ws.runner().run(progress, [&](sift::Progress& worker) { return sift::run(params, picture, worker); });
    } catch (const std::exception& e) {
        widgets::Messages::error(widgets::kAppCaption, QString::fromUtf8(e.what()));
        return;
    }
    // The run works on a copy: after Esc the picture shown is still the one it started from.
    if (result.cancelled)
        return;
    source->setPicture(std::move(result.picture));
    m_ws.refreshImageHints();
    m_ws.Applied = true;
}

} // namespace siftlab
