#pragma once

#include "imaging/picture.h"

#include <QMdiSubWindow>
#include <QPoint>

class QAction;
class QActionGroup;
class QMenu;
class QScrollArea;

namespace siftlab {

class Document;
class PictureView;
class ToolHost;

/// The image document window: one picture inside the main window, shown at a zoom of
/// 25 ... 200 % in a scroll box, scrolled by dragging with the hand cursor. Three instances live
/// for the whole run: SourceWindow (tag 11), LengthWindow (12) and NumberWindow (13).
///
/// The length and number windows own their pictures; SourceWindow shows the document's source
/// picture (and repaints when the document says it changed). Code that changes picture() in place
/// must call pictureChanged() afterwards so that the picture control takes the new size and repaints.
///
/// Its menu "И&зображение" (imageMenu()) stands in for the main window's image menu while the
/// window is active. All commands of that menu act on the source picture, whichever window the
/// menu was opened in.
class PictureWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    /// The window of tag sift::kSourceWindowTag shows document.sourcePicture().
    PictureWindow(ToolHost& host, Document& document, int tag, QWidget* parent = nullptr);
    ~PictureWindow() override;

    int tag() const { return m_tag; }

    sift::Picture& picture() { return *m_shown; }
    const sift::Picture& picture() const { return *m_shown; }
    bool pictureEmpty() const { return m_shown->empty(); }
    /// Replaces the picture (the zoom stays) and repaints.
    void setPicture(sift::Picture picture);
    /// Call after changing picture() in place: resizes the picture control to the zoom and repaints.
    void pictureChanged();
    /// clearImageWindows for this window: an empty 0 x 0 picture, zoom 100 %, empty hint, repaint.
    void clearPicture();

    /// Zoom in per cent (25 ... 200).
    int zoom() const { return m_zoom; }
    /// Applies a zoom as a click on its item of the "Масштаб" menu does (zoomItemChosen).
    void setZoom(int zoom);
    /// The resolution chosen in this window's "Калибровка" menu (0 when none was chosen).
    int resolution() const { return m_resolution; }
    /// Checks the "Калибровка" item of that resolution as a click does (resolutionItemChosen); false when
    /// the window has no such item.
    bool chooseResolution(int dpi);

    /// Removes the items that change a picture (NDpi, NInv, NEff, NACon): the length and number
    /// windows have none of them.
    void removePictureChangingItems();

    QMenu* imageMenu() const { return m_menu; }
    /// The menu item with that object name (N200, NDpi, NInv, ...), or null.
    QAction* menuItem(const QString& name) const;

    /// Sets the window's hint (status bar panel 3 while the mouse is over the window).
    void setHint(const QString& hint);
    QString hint() const;

    QScrollArea* scrollBox() const { return m_scrollBox; }
    PictureView* pictureControl() const { return m_image; }
    /// Whether a left-button drag is scrolling the picture now.
    bool isDragging() const { return m_dragging; }

    // Services of the source picture for the tool windows (they act on SourceWindow's picture).

    /// Serializes the source picture into the document's restore buffer. On failure:
    /// "Ошибка при сохраниении изображения в буфер." and false.
    bool saveToRestoreBuffer();
    /// Reads the source picture back from the restore buffer; false when there is none. On
    /// failure: "Ошибка при восстановлении изображения из буфера." and false.
    bool restoreFromRestoreBuffer();
    /// Empties the restore buffer and releases its memory.
    void clearRestoreBuffer();
    /// Converts the source picture to 24 bits; true when it converted, false when it already had
    /// 24 bits or the conversion failed ("Ошибка при конвертировании изображения в цветное, 24 бита.").
    bool ensureTrueColour();
    /// With refresh = true: image hints and memory indicator.
    void refreshAfterChange(bool refresh);

    // Menu handlers.
    void zoomItemChosen(QAction* item);
    void resolutionItemChosen(QAction* item);
    void adjustPicture();
    void smoothPicture();
    void invertPicture();
    void autoContrast();
    void equalizePicture();
    void levelBackground();

    /// Keyboard of the window: Esc, Ctrl+1 ... Ctrl+4, plus and minus. Returns whether it took the key.
    bool handleKey(QKeyEvent* event);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void applyZoomToControl();
    QAction* addItem(
        QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut, const QString& hint);

    ToolHost& m_main;
    Document& m_doc;
    int m_tag;
    sift::Picture m_picture; // the picture of a length or number window
    sift::Picture* m_shown; // m_picture or the document's source picture
    int m_zoom = 100;
    int m_resolution = 0;
    bool m_dragging = false;
    QPoint m_lastCursor;

    QScrollArea* m_scrollBox;
    PictureView* m_image;
    QMenu* m_menu;
    QMenu* m_zoomMenu = nullptr;
    QMenu* m_dpiMenu = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    QActionGroup* m_dpiGroup = nullptr;
};

} // namespace siftlab
