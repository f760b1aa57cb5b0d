#pragma once

class QFileDialog;
class QLayout;
class QWidget;

namespace widgets {

/// The width a top-level window needs for its frame to show its whole title: the title in the
/// bold face window managers draw titles in, plus room for the frame's icon and buttons.
int wholeTitleWidth(const QWidget* window);

/// Keeps a window whose size follows its layout at least wholeTitleWidth wide: adds a spacer of
/// that width, less the layout's margins, to the layout.
void keepTitleWhole(QWidget* window, QLayout* layout);

/// Sizes a file dialog of the toolkit's own kind so that the columns of its detailed list (name,
/// size, type, date) show their titles and values whole: the name column takes the room left, the
/// others their contents, and the dialog is widened to hold them (within the screen).
void fitFileDialogColumns(QFileDialog& dialog);

} // namespace widgets
