#include "picture_view.h"

#include "picture_image.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace siftlab {

PictureView::PictureView(const sift::Picture* picture, QWidget* parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::freeze()
{
    m_frozen = pictureToImage(*m_picture).copy(); // a deep copy: the picture changes meanwhile
}

void PictureView::thaw()
{
    m_frozen = QImage();
    update();
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The image shares the picture's memory, so it is built for this paint only.
    const QImage image = m_frozen.isNull() ? pictureToImage(*m_picture) : m_frozen;
    if (image.isNull()) {
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        return;
    }
    const QSize shown = image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint(0, 0), shown);
    if (target != rect())
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const QRect exposed = event->rect() & target;
    if (exposed.isEmpty())
        return;
    // Only the part of the picture under the exposed area is copied and scaled, so that a large
    // picture costs what is on the screen, not what is in memory.
    const double sx = double(image.width()) / shown.width();
    const double sy = double(image.height()) / shown.height();
    const QRect source
        = QRect(QPoint(int(std::floor(exposed.left() * sx)), int(std::floor(exposed.top() * sy))),
              QPoint(int(std::ceil((exposed.right() + 1) * sx)), int(std::ceil((exposed.bottom() + 1) * sy))))
              .adjusted(-1, -1, 1, 1)
        & image.rect();
    const QRectF placed(source.left() / sx, source.top() / sy, source.width() / sx, source.height() / sy);
    painter.setClipRect(exposed);
    // Smooth only when shrinking: enlarged particles keep their hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.width() < image.width());
    painter.drawImage(placed, image.copy(source));
}

} // namespace siftlab
