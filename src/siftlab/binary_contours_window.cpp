/*
 * Builds the contour window for a 1-bit source picture on ParamsWindow. The constructor passes the
 * window texts, the field list from BinaryContoursParams and a single perimeter-filter triple,
 * then loads settings section "kont1". A run hands the parameters, the source picture and the
 * display options to sift::run inside runContourExtraction. Undoing a run asks the workspace to
 * clear image windows with only its third flag set.
 */
#include "binary_contours_window.h"

#include "picture_window.h"
#include "workspace.h"

namespace siftlab {

BinaryContoursWindow::BinaryContoursWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("K1Form"), QStringLiteral(" Контур"),
            QStringLiteral("Определение контуров на исходном изображении."), QStringLiteral("SB2"),
            QStringLiteral("Предварительный просмотр результата определения контуров с текущими параметрами."),
            QStringLiteral("Определить контура используя текущие параметры и закрыть окно."),
            QStringLiteral("Не определять контура и закрыть окно. ") },
        sift::BinaryContoursParams::fields(),
        { { QStringLiteral(" Фильтр по периметру"),
            QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).") } },
        Controls::Triples, parent)
{
    // Called last in the constructor, once the base has built the triple.
    finishFields(QStringLiteral("kont1"));
}

BinaryContoursWindow::~BinaryContoursWindow() = default;

void BinaryContoursWindow::undoRun()
{
    m_ws.clearImageWindows(false, false, true);
}

void BinaryContoursWindow::run(const sift::BinaryContoursParams& params)
{
    // The options are taken once into a const local, so the lambda captures a fixed set for the
    // whole run.
    const sift::DisplayOptions display = displayOptions();
    runContourExtraction(
        [&](sift::Progress& progress) { return sift::run(params, m_ws.sourceWindow->picture(), display, progress); });
}

} // namespace siftlab
