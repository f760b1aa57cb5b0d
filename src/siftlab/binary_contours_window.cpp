#include "binary_contours_window.h"

#include "picture_window.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/number_triple.h"
#include "workspace.h"

#include "analysis/binary_contours.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace siftlab {

BinaryContoursWindow::BinaryContoursWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("K1Form"), QStringLiteral(" Контур"),
            QStringLiteral("Определение контуров на исходном изображении."), QStringLiteral("SB2"),
            QStringLiteral("Предварительный просмотр результата определения контуров с текущими параметрами."),
            QStringLiteral("Определить контура используя текущие параметры и закрыть окно."),
            QStringLiteral("Не определять контура и закрыть окно. ") },
        parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Фильтр по периметру"), this);
    group->setObjectName(QStringLiteral("GroupBox2"));
    widgets::NumberTriple::Setup setup;
    setup.number = 2;
    setup.minimum = sift::BinaryContoursParams::kMinFilter;
    setup.maximum = sift::BinaryContoursParams::kMaxFilter;
    setup.value = sift::BinaryContoursParams::kDefaultFilter;
    setup.maxLength = 4;
    setup.pageStep = 10;
    setup.hint = QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).");
    m_filter = new widgets::NumberTriple(setup, &m_ws.UpDownDriving, &m_ws.TrackBarDriving, group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(m_filter);
    m_filter->E()->installEventFilter(this);

    finish({ group }, QStringLiteral("kont1"),
        { QStringLiteral("E2.Text"), QStringLiteral("TB2.Position"), QStringLiteral("UD2.Position") });

    // FormCreate.
    m_lastFilter = 0;
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

BinaryContoursWindow::~BinaryContoursWindow() = default;

bool BinaryContoursWindow::eventFilter(QObject* watched, QEvent* event)
{
    // E2KeyDown: Enter runs the preview.
    if (watched == m_filter->E() && isEnterKey(event)) {
        if (!isRunning())
            runPreview();
        return true;
    }
    return AnalysisToolWindow::eventFilter(watched, event);
}

void BinaryContoursWindow::runPreview()
{
    m_filter->copyEditToTrackBar();
    runExtraction();
}

void BinaryContoursWindow::restoreDefaults()
{
    m_filter->setValue(sift::BinaryContoursParams::kDefaultFilter);
}

void BinaryContoursWindow::confirm()
{
    if (!m_ws.Applied) {
        runExtraction();
    } else {
        m_filter->copyEditToTrackBar();
        if (m_lastFilter != m_filter->value())
            runExtraction();
    }
    accept();
}

void BinaryContoursWindow::cancel()
{
    if (m_ws.Applied)
        m_ws.clearImageWindows(false, false, true);
    hide();
    storage().restore();
    reject();
}

void BinaryContoursWindow::whenClosed()
{
    m_ws.refreshImageHints();
    m_main.showMemoryStatus();
}

void BinaryContoursWindow::runExtraction()
{
    m_lastFilter = uint16_t(m_filter->value());
    sift::BinaryContoursParams params;
    params.filter = m_lastFilter;
    const sift::DisplayOptions display = displayOptions();
    runContourExtraction(
        [&](sift::Progress& progress) { return sift::run(params, m_ws.sourceWindow->picture(), display, progress); });
}

} // namespace siftlab
