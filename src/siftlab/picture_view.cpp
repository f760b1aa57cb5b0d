#include "picture_view.h"

#include "picture_image.h"

#include <QPaintEvent>
#include <QPainter>

PictureView::PictureView(const sift::Picture* picture, QWidget* parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The image shares the picture's memory, so it is built for this paint only.
    const QImage image = pictureToImage(*m_picture);
    if (image.isNull()) {
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        return;
    }
    QSize shown = image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint(0, 0), shown);
    if (target != rect())
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    // Smooth only when shrinking: enlarged particles keep their hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.width() < image.width());
    painter.drawImage(target, image);
}
