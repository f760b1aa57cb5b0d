#include "colour_contours_window.h"

#include "picture_window.h"
#include "workspace.h"

namespace siftlab {

ColourContoursWindow::ColourContoursWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("K2Form"), QStringLiteral(" Контур"),
            QStringLiteral("Определение контуров на исходном изображении."), QStringLiteral("SB1"),
            QStringLiteral("Предварительный просмотр результата определения контуров с текущими параметрами."),
            QStringLiteral("Определить контура используя текущие параметры и закрыть окно."),
            QStringLiteral("Не определять контура и закрыть окно. ") },
        sift::ColourContoursParams::fields(),
        { { QStringLiteral(" Уровень распознавания "),
              QStringLiteral("Изменить значение уровня распознавания (0...255).") },
            { QStringLiteral(" Фильтр по периметру "),
                QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).") } },
        Controls::Triples, parent)
{
    finishFields(QStringLiteral("kont24"));
}

ColourContoursWindow::~ColourContoursWindow() = default;

void ColourContoursWindow::undoRun()
{
    m_ws.clearImageWindows(false, false, true);
}

void ColourContoursWindow::run(const sift::ColourContoursParams& params)
{
    const sift::DisplayOptions display = displayOptions();
    runContourExtraction(
        [&](sift::Progress& progress) { return sift::run(params, m_ws.sourceWindow->picture(), display, progress); });
}

} // namespace siftlab
