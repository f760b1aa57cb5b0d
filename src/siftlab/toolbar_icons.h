#pragma once

#include <QIcon>

class QPainter;

namespace siftlab {

/// The pictures of the toolbar buttons and menu items, drawn by the program itself (vector
/// drawing at every size Qt asks for; the disabled look is derived by Qt).
enum class ToolIcon {
    Open,
    Save,
    Histogram,
    Scan,
    Binarize,
    Contour,
    Flour,
    Grain,
    Groats,
    FlourFiles,
    GrainFiles,
    GroatsFiles,
    Units,
    Options,
    Tile,
    Cascade,
    Export,
    About,
    Preview, // the eye of the preview buttons
    Defaults,
    Restore,
    Close,
    Album,
    Bran,
    Picture, // the window icon of the image windows
    Table, // the window icon of the results window
};

/// The icon for a toolbar button or menu item.
QIcon toolIcon(ToolIcon which);

/// Paints one icon into a square of the given side at (0, 0) (for tests and the splash).
void paintToolIcon(QPainter& painter, ToolIcon which, int side);

} // namespace siftlab
