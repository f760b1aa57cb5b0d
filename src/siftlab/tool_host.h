#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;

namespace siftlab {

class Document;
class Workspace;

/// What the windows inside the program (document windows, tool windows, the scanner and picture
/// commands) ask of the frame that holds them: the workspace, the status bar, the zoom and
/// resolution boxes, the commands that open other windows. The main window implements it; the
/// windows include this header, never the main window's, so no window includes its host back.
class ToolHost {
public:
    virtual Workspace& workspace() = 0;
    /// The document alone (what windows below the workspace may see).
    virtual Document& document() = 0;
    /// The frame as a widget: the parent of tool windows, what they centre on.
    virtual QWidget* hostWidget() = 0;

    // Status bar.
    virtual void showHint(const QString& longHint) = 0;
    virtual QLabel* panel(int index) const = 0;
    virtual QProgressBar* progressBar() const = 0;
    virtual void beginProgress(long max, bool cancellable) = 0;
    virtual void showProgress(long position) = 0;
    virtual void endProgress() = 0;
    virtual void showElapsedTime(uint32_t milliseconds) = 0;
    virtual void showMemoryStatus() = 0;

    // Tool bar and menus.
    virtual QComboBox* zoomBox() const = 0;
    virtual QComboBox* dpiBox() const = 0;
    virtual void resolutionBoxSelect(int index) = 0;
    virtual QAction* action(const QString& name) const = 0;
    virtual void showStandingWindow(int digit) = 0;

    // Commands of the image windows' menu; they act on the source picture.
    virtual void adjustPicture() = 0;
    virtual void filterPicture() = 0;
    virtual void invertPicture() = 0;
    virtual void autoContrast() = 0;
    virtual void equalizePicture() = 0;
    virtual void levelBackground() = 0;
    /// Rewrites the hints of the three image windows from their pictures.
    virtual void refreshImageHints() = 0;

    /// Loads a picture file into SourceWindow (see MainWindow::loadIntoSourcePicture).
    virtual void loadIntoSourcePicture(const QString& fileName) = 0;

    /// The frame's geometry, for centring tool windows on it.
    QRect hostGeometry() { return hostWidget()->geometry(); }

protected:
    ~ToolHost() = default;
};

} // namespace siftlab
