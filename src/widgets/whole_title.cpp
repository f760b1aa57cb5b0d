#include "widgets/whole_title.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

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

void fitFileDialogColumns(QFileDialog& dialog)
{
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return; // the system's own dialog sizes itself
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics metrics(details->font());
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // A date, the widest value of the usual columns, and the column's own title.
        const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("88.88.8888 88:88")),
            header->fontMetrics().horizontalAdvance(header->model()->headerData(column, Qt::Horizontal).toString()));
        others += widest + 24;
    }
    const int nameWidth = metrics.horizontalAdvance(QLatin1Char('x')) * 36;
    // The side bar of places and the frame take the rest.
    int width = std::max(dialog.width(), others + nameWidth + 260);
    int height = std::max(dialog.height(), 480);
    if (const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen()) {
        width = std::min(width, screen->availableGeometry().width());
        height = std::min(height, screen->availableGeometry().height());
    }
    dialog.resize(width, height);
}

} // namespace widgets
