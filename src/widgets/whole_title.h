#pragma once

class QLayout;
class QWidget;

namespace widgets {

/// The width a top-level window needs for its frame to show its whole title: the title in the
/// bold face window managers draw titles in, plus room for the frame's icon and buttons.
int wholeTitleWidth(const QWidget* window);

/// Keeps a window whose size follows its layout at least wholeTitleWidth wide: adds a spacer of
/// that width, less the layout's margins, to the layout.
void keepTitleWhole(QWidget* window, QLayout* layout);

} // namespace widgets
