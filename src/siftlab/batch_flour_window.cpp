/*
 * Configures the shared batch window for flour. It passes its texts, the flour field table with
 * one look, a BMP-only open-dialog filter with "bmp" as the default extension and filter entry 1.
 * It then lays out the window and restores the "nflour" section.
 */
#include "batch_flour_window.h"

namespace siftlab {

BatchFlourWindow::BatchFlourWindow(ToolHost& main, QWidget* parent)
    : BatchWindow(main,
        { QStringLiteral("NGFForm"), QStringLiteral(" Ситоскопия муки"),
            QStringLiteral("Ситоскопия муки - несколько файлов."), {}, {},
            QStringLiteral("Выполнить ситоскопию муки для выбранных файлов и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию муки и закрыть окно. ") },
        sift::BatchKind::Flour, sift::BatchParams::flourFields(),
        { { QStringLiteral(" Фильтр по площади "),
            QStringLiteral("Установить значение фильтра по периметру объекта (0...100 пкс).") } },
        QStringLiteral("Точечный рисунок (*.bmp)|*.bmp"), QStringLiteral("bmp"), 1, parent)
{
    finishFields(QStringLiteral("nflour"));
}

BatchFlourWindow::~BatchFlourWindow() = default;

} // namespace siftlab
