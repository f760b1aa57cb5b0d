#include "widgets/whole_title.h"

#include <QFontMetrics>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

namespace widgets {

namespace {
// The frame's icon, its close, minimise and maximise buttons and the paddings around the title.
constexpr int kFrameControlsWidth = 112;
} // namespace

int wholeTitleWidth(const QWidget* window)
{
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kFrameControlsWidth;
}

void keepTitleWhole(QWidget* window, QLayout* layout)
{
    const QMargins m = layout->contentsMargins();
    layout->addItem(
        new QSpacerItem(wholeTitleWidth(window) - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

} // namespace widgets
