/*
 * Sets up the groats batch window as the grain window with a third triple for the inner level,
 * given as the third field look. It then stores settings under "ncroup" through finishBatch.
 */
#include "batch_groats_window.h"

#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include <QSlider>

namespace siftlab {

// innerTriple is triple(2) because the inner level is the third field, ahead of the two pairs that
// joinFields appends.
BatchGroatsWindow::BatchGroatsWindow(ToolHost& main, QWidget* parent)
    : BatchGrainWindow(main,
        { QStringLiteral("NGNForm"), QStringLiteral(" Ситоскопия крупы (недодир)"),
            QStringLiteral("Ситоскопия крупы (недодир) - несколько файлов."), {}, {},
            QStringLiteral("Выполнить ситоскопию крупы для выбранных файлов и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию крупы и закрыть окно. ") },
        sift::BatchKind::Groats, joinFields(sift::BatchParams::groatsFields(), sift::BatchParams::checkedFields()),
        { { QStringLiteral(" Уровень распознавания "),
              QStringLiteral("Изменить значение уровня распознавания (0...255).") },
            { QStringLiteral(" Фильтр по периметру "),
                QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).") },
            { QStringLiteral(" Внутренний уровень "),
                QStringLiteral("Изменить значение внутреннего уровня распознавания (0...255).") } },
        parent)
{
    // As created, the inner level starts at the recognition level's default; the defaults button
    // and every change of the level make it the level + 1.
    innerTriple()->TB()->setMinimum(sift::BatchParams::kDefaultLevel);
    // The up-down gets the same lower bound as the trackbar above it. When the window opens,
    // neither accepts an inner level under the recognition level's default.
    innerTriple()->UD()->setMinimum(sift::BatchParams::kDefaultLevel);
    finishBatch(QStringLiteral("ncroup"));
}

BatchGroatsWindow::~BatchGroatsWindow() = default;

} // namespace siftlab
