/*
 * An MDI child window that shows one picture in a scroll area, with menus for zoom, resolution and
 * picture commands. The source window, tagged kSourceWindowTag, shows the document's source
 * picture and repaints whenever the document emits sourceChanged; any other window owns m_picture.
 * m_shown points at whichever picture the window shows. Picture commands are forwarded to the
 * ToolHost, which carries them out, and zoom and dpi choices are copied into the host's combo
 * boxes. Closing drops the picture and minimises the window instead of destroying it, and an event
 * filter on the picture control scrolls the picture when it is dragged.
 */
#include "picture_window.h"

#include "document.h"
#include "picture_view.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/messages.h"

#include "base/image_error.h"
#include "imaging/picture_io.h"
#include "shell/image_view.h"
#include "shell/window_tags.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace siftlab {

// The control receives the m_shown pointer, not a copy, so it always paints whichever picture the
// window currently shows.
PictureWindow::PictureWindow(ToolHost& host, Document& document, int tag, QWidget* parent)
    : QMdiSubWindow(parent)
    , m_main(host)
    , m_doc(document)
    , m_tag(tag)
    , m_shown(tag == sift::kSourceWindowTag ? &document.sourcePicture() : &m_picture)
    , m_scrollBox(new QScrollArea(this))
    , m_image(new PictureView(m_shown))
    , m_menu(new QMenu(QStringLiteral("И&зображение"), this))
{
    // The picture control shows the open hand; zoom 100 %.
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_image->setObjectName(QStringLiteral("Image1"));
    m_scrollBox->setWidget(m_image);
    // The control keeps the size set by applyZoomToControl, so the scroll area scrolls it rather
    // than stretching it.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollBox->setBackgroundRole(QPalette::Dark);
    m_image->setCursor(Qt::OpenHandCursor);
    // Mouse events on the control reach eventFilter, which handles scrolling by dragging.
    m_image->installEventFilter(this);
    // The control is zero-sized until there is a picture to size it by.
    m_image->resize(0, 0);
    setWidget(m_scrollBox);
    m_menu->setObjectName(QStringLiteral("ImageMenu"));
    buildMenu();
    // Only the source window follows the document, because only its picture belongs to the
    // document.
    if (m_shown != &m_picture)
        connect(&m_doc, &Document::sourceChanged, this, &PictureWindow::pictureChanged);
}

PictureWindow::~PictureWindow() = default;

// Each action is parented to its menu, so findChild on the menu finds it by name and deleting the
// menu deletes it too.
QAction* PictureWindow::addItem(
    QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut, const QString& hint)
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    item->setStatusTip(hint);
    menu->addAction(item);
    return item;
}

void PictureWindow::buildMenu()
{
    m_zoomMenu = m_menu->addMenu(QStringLiteral("&Масштаб"));
    m_zoomMenu->menuAction()->setObjectName(QStringLiteral("NZoom"));
    m_zoomMenu->menuAction()->setStatusTip(QStringLiteral("Изменить масштаб активного изображения (25...200%)."));
    m_zoomGroup = new QActionGroup(this);
    // The items run from kZoomMax down to kZoomMin in steps of kZoomStep; the group allows one
    // checked item, and each item's data holds its percentage.
    for (int zoom = sift::kZoomMax; zoom >= sift::kZoomMin; zoom -= sift::kZoomStep) {
        QAction* item = addItem(m_zoomMenu, QStringLiteral("N%1").arg(zoom), QStringLiteral("%1%").arg(zoom), {}, {});
        item->setCheckable(true);
        item->setChecked(zoom == 100);
        item->setData(zoom); // the tag of the item
        m_zoomGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { zoomItemChosen(item); });
    }

    m_dpiMenu = m_menu->addMenu(QStringLiteral("&Калибровка"));
    m_dpiMenu->menuAction()->setObjectName(QStringLiteral("NDpi"));
    m_dpiMenu->menuAction()->setStatusTip(QStringLiteral("Изменить значение разрешения (300...2400 dpi)."));
    m_dpiGroup = new QActionGroup(this);
    // Each item's data holds its dpi value; 600 is checked at start, and the group keeps one
    // choice.
    for (int dpi : { 2400, 1200, 600, 300 }) {
        QAction* item = addItem(m_dpiMenu, QStringLiteral("N%1").arg(dpi), QStringLiteral("&%1 dpi").arg(dpi), {}, {});
        item->setCheckable(true);
        item->setChecked(dpi == 600);
        item->setData(dpi);
        m_dpiGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { resolutionItemChosen(item); });
    }
    m_menu->addSeparator()->setObjectName(QStringLiteral("NDpiSeparator"));

    connect(
        addItem(m_menu, QStringLiteral("NACon"), QStringLiteral("&Автоконтраст"),
            QKeySequence(QStringLiteral("Ctrl+A")), QStringLiteral("Автоматическая настройка контраста изображения.")),
        &QAction::triggered, this, &PictureWindow::autoContrast);
    connect(addItem(m_menu, QStringLiteral("NFilter"), QStringLiteral("Фильтрация изображения"),
                QKeySequence(QStringLiteral("Ctrl+F")), QStringLiteral("Фильтрация изображения.")),
        &QAction::triggered, this, &PictureWindow::smoothPicture);
    connect(addItem(m_menu, QStringLiteral("NInv"), QStringLiteral("&Инвертировать"),
                QKeySequence(QStringLiteral("Ctrl+I")), QStringLiteral("Инвертировать изображение.")),
        &QAction::triggered, this, &PictureWindow::invertPicture);
    connect(addItem(m_menu, QStringLiteral("NEff"), QStringLiteral("&Настройка"),
                QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("Настройка изображения и эффекты.")),
        &QAction::triggered, this, &PictureWindow::adjustPicture);
    connect(addItem(m_menu, QStringLiteral("NEqual"), QStringLiteral("Эквализация"), {}, {}), &QAction::triggered, this,
        &PictureWindow::equalizePicture);

    // "Фон" is a hidden item reachable only by its shortcut. A hidden QAction's shortcut is
    // inactive in Qt, so the item lives on the window itself, live while focus is inside it.
    auto* background = new QAction(QStringLiteral("Фон"), this);
    background->setObjectName(QStringLiteral("N3"));
    background->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    // With this context the shortcut fires whenever focus is in the window or any of its children.
    background->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(background);
    connect(background, &QAction::triggered, this, &PictureWindow::levelBackground);
}

// N3 is a direct child of the window, not of the menu, so it is searched for there. Other names
// are searched recursively in the menu, which also covers the submenus.
QAction* PictureWindow::menuItem(const QString& name) const
{
    if (name == QLatin1String("N3"))
        return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    return m_menu->findChild<QAction*>(name);
}

// Once this runs, menuItem() returns null for the removed names.
void PictureWindow::removePictureChangingItems()
{
    // The items are deleted, not only taken out of the menu: the windows without them must not
    // reach them by their shortcuts either. "Калибровка" goes with its submenu and separator.
    for (const char* name : { "NInv", "NEff", "NACon", "NDpiSeparator" })
        delete m_menu->findChild<QAction*>(QString::fromLatin1(name));
    // The dpi actions are children of this submenu and are deleted with it. Clearing m_dpiGroup
    // makes chooseResolution() return false from then on.
    delete m_dpiMenu;
    m_dpiMenu = nullptr;
    m_dpiGroup = nullptr;
}

void PictureWindow::setPicture(sift::Picture picture)
{
    if (m_shown != &m_picture) {
        m_doc.setSourcePicture(std::move(picture)); // the document tells this window
        return;
    }
    // A window that owns its picture takes it by move, then resizes the control and repaints.
    m_picture = std::move(picture);
    pictureChanged();
}

void PictureWindow::pictureChanged()
{
    // The control is resized before update(), so the repaint uses the new size.
    applyZoomToControl();
    m_image->update();
}

// Writes through m_shown, so the source window empties the document's picture in place. The zoom
// returns to 100 % and the hint is cleared.
void PictureWindow::clearPicture()
{
    *m_shown = sift::Picture();
    setZoom(100);
    setHint(QString());
    m_image->update();
    // Repaints the viewport too, since the area around a control that has shrunk to zero would
    // otherwise keep the old pixels.
    m_scrollBox->viewport()->update();
}

void PictureWindow::applyZoomToControl()
{
    if (m_shown->empty()) {
        m_image->resize(0, 0);
        return;
    }
    // Example: an 800 × 600 picture at 25 % gives a 200 × 150 control.
    m_image->resize(sift::mulDiv(m_shown->width(), m_zoom, 100), sift::mulDiv(m_shown->height(), m_zoom, 100));
}

void PictureWindow::setZoom(int zoom)
{
    // A zoom that matches no menu item is ignored, and the current zoom stays.
    for (QAction* item : m_zoomGroup->actions())
        if (item->data().toInt() == zoom) {
            zoomItemChosen(item);
            return;
        }
}

// The one path for menu items, keys and setZoom(): it checks the item, stores the zoom, resizes
// and repaints the control, and sets the host's zoom box to match.
void PictureWindow::zoomItemChosen(QAction* item)
{
    item->setChecked(true);
    m_zoom = item->data().toInt();
    applyZoomToControl();
    m_image->update();
    m_main.zoomBox()->setCurrentIndex(sift::zoomBoxIndex(m_zoom));
}

bool PictureWindow::chooseResolution(int dpi)
{
    // False after removePictureChangingItems(), or for a dpi that has no item.
    if (!m_dpiGroup)
        return false;
    for (QAction* item : m_dpiGroup->actions())
        if (item->data().toInt() == dpi) {
            resolutionItemChosen(item);
            return true;
        }
    return false;
}

void PictureWindow::resolutionItemChosen(QAction* item)
{
    item->setChecked(true);
    m_resolution = item->data().toInt();
    // setCurrentIndex does not emit activated(), so the box's own handler does not run.
    m_main.dpiBox()->setCurrentIndex(sift::dpiBoxIndex(m_resolution));
}

void PictureWindow::setHint(const QString& hint)
{
    // The hint is kept as the window's status tip.
    setStatusTip(hint);
}

QString PictureWindow::hint() const
{
    return statusTip();
}

bool PictureWindow::saveToRestoreBuffer()
{
    // Failure is reported to the user; the memory indicator is refreshed only on success.
    if (!m_doc.saveToRestoreBuffer()) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Ошибка при сохраниении изображения в буфер."));
        return false;
    }
    m_main.showMemoryStatus();
    return true;
}

bool PictureWindow::restoreFromRestoreBuffer()
{
    // If m_doc.RestoreBuffer is unset, returns false and shows no message.
    if (!m_doc.RestoreBuffer)
        return false;
    if (!m_doc.restoreFromRestoreBuffer()) {
        widgets::Messages::info(
            widgets::kAppCaption, QStringLiteral("Ошибка при восстановлении изображения из буфера."));
        return false;
    }
    m_main.showMemoryStatus();
    return true;
}

void PictureWindow::clearRestoreBuffer()
{
    // The memory indicator is refreshed only when clearing reports that something changed.
    if (m_doc.clearRestoreBuffer())
        m_main.showMemoryStatus();
}

// True only when a conversion took place. It is false both for a picture that already has 24 bits
// and for a failed conversion, and only the failure shows a message.
bool PictureWindow::ensureTrueColour()
{
    const sift::Picture& source = m_doc.sourcePicture();
    if (source.format() == sift::PixelFormat::Bit24)
        return false;
    try {
        m_doc.setSourcePicture(source.toBit24());
    } catch (const std::exception&) {
        widgets::Messages::info(
            widgets::kAppCaption, QStringLiteral("Ошибка при конвертировании изображения в цветное, 24 бита."));
        return false;
    }
    return true;
}

// With refresh false, nothing happens.
void PictureWindow::refreshAfterChange(bool refresh)
{
    if (refresh) {
        m_main.refreshImageHints();
        m_main.showMemoryStatus();
    }
}

void PictureWindow::adjustPicture()
{
    // Each command slot forwards to the host, which works on the source picture.
    m_main.adjustPicture();
}

void PictureWindow::smoothPicture()
{
    m_main.filterPicture();
}

void PictureWindow::invertPicture()
{
    m_main.invertPicture();
}

void PictureWindow::autoContrast()
{
    m_main.autoContrast();
}

void PictureWindow::equalizePicture()
{
    m_main.equalizePicture();
}

void PictureWindow::levelBackground()
{
    m_main.levelBackground();
}

bool PictureWindow::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Escape asks the document's runner to stop whatever task it is running.
        m_doc.runner().requestStop();
        return true;
    }
    if (event->modifiers() == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_4) {
        // Example: Ctrl+3 gives Key_3 − Key_0 = 3, the third standing window.
        m_main.showStandingWindow(key - Qt::Key_0);
        return true;
    }
    // Keypad plus and the "=+" key; keypad minus and the "-_" key.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        // The zoom step is applied through setZoom(), so a value that has no item leaves the zoom
        // as it is.
        setZoom(sift::zoomStepUp(m_zoom));
        return true;
    }
    if (key == Qt::Key_Minus || key == Qt::Key_Underscore) {
        setZoom(sift::zoomStepDown(m_zoom));
        return true;
    }
    return false;
}

void PictureWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys that handleKey() does not use go to the base class.
    if (!handleKey(event))
        QMdiSubWindow::keyPressEvent(event);
}

void PictureWindow::closeEvent(QCloseEvent* event)
{
    // whenClosed: the picture is dropped and the window minimised; it stays usable.
    if (!m_shown->empty()) {
        *m_shown = sift::Picture();
        // pictureChanged() shrinks the control to zero, now that the picture is empty.
        pictureChanged();
        m_main.refreshImageHints(); // the hint described the picture that is gone
    }
    // Ignoring the event keeps the window open.
    event->ignore();
    showMinimized();
}

bool PictureWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_image) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                break;
            // Hand scrolling: only when some of the picture is hidden.
            const QSize client = m_scrollBox->viewport()->size();
            // When the whole picture is visible, the press is consumed and no drag begins.
            if (client.width() >= m_image->width() && client.height() >= m_image->height())
                return true;
            // Global coordinates are used because scrolling moves the control, which would skew
            // positions taken relative to it.
            m_lastCursor = e->globalPosition().toPoint();
            m_dragging = true;
            QApplication::setOverrideCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove: {
            if (!m_dragging)
                break;
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint now = e->globalPosition().toPoint();
            const QRect client(m_scrollBox->viewport()->mapToGlobal(QPoint(0, 0)), m_scrollBox->viewport()->size());
            // Moves outside the viewport are consumed but do not scroll, and they leave
            // m_lastCursor where it was.
            if (client.contains(now)) {
                QScrollBar* h = m_scrollBox->horizontalScrollBar();
                QScrollBar* v = m_scrollBox->verticalScrollBar();
                // Example: dragging 10 pixels to the left gives last.x − now.x = 10, so the scroll
                // value grows by 10 and the picture follows the hand.
                h->setValue(h->value() + m_lastCursor.x() - now.x());
                v->setValue(v->value() + m_lastCursor.y() - now.y());
                m_lastCursor = now;
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The override cursor is restored only when a drag set it, so each set is matched by
            // one restore.
            if (e->button() == Qt::LeftButton && m_dragging) {
                m_dragging = false;
                QApplication::restoreOverrideCursor();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            return true; // clicking the picture twice does nothing
        default:
            break;
        }
    }
    // All other events, and all objects other than the control, go to the base class.
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace siftlab
