#include "binarization_window.h"

#include "picture_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/messages.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include "analysis/binarization.h"
#include "shell/status_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace siftlab {

BinarizationWindow::BinarizationWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("Form1Bit"), QStringLiteral(" Бинаризация"),
            QStringLiteral("Бинаризация исходного изображения."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата бинаризации с текущими параметрами."),
            QStringLiteral("Выполнить бинаризацию с текущими параметрами и закрыть окно."),
            QStringLiteral("Не выполнять бинаризацию изображения и закрыть окно. ") },
        sift::BinarizationParams::fields(),
        { { QStringLiteral(" Нижний предел"), QStringLiteral("Нижний предел бинаризации (0...255).") },
            { QStringLiteral(" Верхний предел"), QStringLiteral("Верхний предел бинаризации (0...255).") } },
        Controls::Triples, parent)
{
    // The designed ranges: UD2 starts at the lower limit's default; TB2 keeps 0 ... 255 until
    // TB1 first moves.
    UD2()->setMinimum(sift::BinarizationParams::kDefaultLower);

    QStringList properties = fieldProperties();
    properties << QStringLiteral("TB1.Max") << QStringLiteral("TB2.Min") << QStringLiteral("UD1.Max")
               << QStringLiteral("UD2.Min");
    finishFields(QStringLiteral("binarization"), properties);

    // The picture as it is now is kept for the restore button and the cancel.
    widgets::BusyCursor busy;
    m_ws.sourceWindow->saveToRestoreBuffer();
    m_counts = sift::brightnessCounts(m_ws.sourceWindow->picture());

    // The automatic level, between the limits and the buttons.
    auto* group = new QGroupBox(QStringLiteral(" Автоматический уровень"), this);
    group->setObjectName(QStringLiteral("GroupBoxAuto"));
    m_autoMethod = new QComboBox(group);
    m_autoMethod->setObjectName(QStringLiteral("CBAutoMethod"));
    for (sift::AutoThresholdMethod m :
        { sift::AutoThresholdMethod::Otsu, sift::AutoThresholdMethod::Triangle, sift::AutoThresholdMethod::Valley })
        m_autoMethod->addItem(QString::fromUtf8(sift::autoThresholdMethodTitle(m)), int(m));
    setHint(m_autoMethod,
        QStringLiteral("Способ выбора уровня по гистограмме яркости: Оцу, треугольник (редкие частицы на "
                       "фоне), впадина между двумя вершинами."));
    m_autoButton = new QPushButton(QStringLiteral("Авто"), group);
    m_autoButton->setObjectName(QStringLiteral("SBAuto"));
    setHint(m_autoButton, QStringLiteral("Установить нижний предел по гистограмме яркости изображения."));
    m_autoLevel = new QLabel(group);
    m_autoLevel->setObjectName(QStringLiteral("LAutoLevel"));
    m_autoLevel->setMinimumWidth(m_autoLevel->fontMetrics().horizontalAdvance(QStringLiteral("Уровень: не найден")));
    auto* row = new QHBoxLayout(group);
    row->addWidget(m_autoMethod);
    row->addWidget(m_autoButton);
    row->addWidget(m_autoLevel, 1);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(column->count() - 1, group);
    connect(m_autoButton, &QPushButton::clicked, this, [this] { chooseAutoLevel(); });
}

void BinarizationWindow::chooseAutoLevel()
{
    if (isRunning())
        return;
    const auto method = sift::AutoThresholdMethod(m_autoMethod->currentData().toInt());
    const std::optional<int> level = sift::autoThreshold(m_counts, method);
    if (!level) {
        m_autoLevel->setText(QStringLiteral("Уровень: не найден"));
        return;
    }
    m_autoLevel->setText(QStringLiteral("Уровень: %1").arg(*level));
    // The upper limit first, as it bounds the lower one.
    upperTriple()->setValue(sift::BinarizationParams::kMaxLimit);
    lowerTriple()->setValue(std::min(*level + 1, sift::BinarizationParams::kMaxLimit));
    runPreview();
}

BinarizationWindow::~BinarizationWindow() = default;

bool BinarizationWindow::eventFilter(QObject* watched, QEvent* event)
{
    // E1KeyDown: every key pressed in an edit runs the preview before the edit sees the key, so
    // the preview takes the text as it was before that key.
    if ((watched == E1() || watched == E2()) && event->type() == QEvent::KeyPress) {
        if (!isRunning())
            runPreview();
        return AnalysisToolWindow::eventFilter(watched, event);
    }
    return ParamsWindow::eventFilter(watched, event);
}

void BinarizationWindow::confirm()
{
    // OK takes the trackbars as they are: the edits have been copied by the preview of the last key.
    if (!(m_ws.Applied && !parametersChanged()))
        runAnalysis();
    accept();
}

void BinarizationWindow::undoRun()
{
    widgets::BusyCursor busy;
    m_ws.sourceWindow->restoreFromRestoreBuffer();
}

void BinarizationWindow::whenClosed()
{
    widgets::BusyCursor busy;
    m_ws.sourceWindow->clearRestoreBuffer();
    m_main.showMemoryStatus();
    if (m_ws.Applied)
        m_ws.refreshImageHints();
}

void BinarizationWindow::run(const sift::BinarizationParams& params)
{
    PictureWindow* source = m_ws.sourceWindow;
    double particles = 0;
    {
        Busy busy(*this);
        StatusProgress progress(m_main, true, StatusProgress::Message::Trimmed);
        // Every run starts from the picture as it was when the window opened.
        if (m_ws.Applied) {
            source->restoreFromRestoreBuffer();
            m_ws.Applied = false;
        }
        sift::BinarizationResult result;
        try {
            const sift::Picture& picture = source->picture();
            result = m_ws.runner().run(
                progress, [&](sift::Progress& worker) { return sift::run(params, picture, worker); });
        } catch (const std::exception& e) {
            widgets::Messages::error(widgets::kAppCaption, QString::fromUtf8(e.what()));
            return;
        }
        // The run works on a copy: after Esc the picture shown is still the one it started from.
        if (result.cancelled)
            return;
        particles = sift::particleShare(result.picture, displayOptions().backgroundIsBlack);
        source->setPicture(std::move(result.picture));
        m_ws.refreshImageHints();
        m_ws.Applied = true;
    }
    // After the busy state, which empties the message panel.
    if (particles > 0.5)
        m_main.panel(3)->setText(QStringLiteral(" ") + QString::fromUtf8(sift::kBackgroundInWindowMessage));
}

} // namespace siftlab
