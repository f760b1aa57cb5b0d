#pragma once

// The programs' own icons: the SVG pictures that are also installed into the icon theme, drawn
// at the usual sizes here so that no icon engine plugin is needed.

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

/// The icon drawn from the SVG resource at path (":/icons/siftlab.svg"); a null icon when the
/// resource is missing or not a picture.
inline QIcon svgApplicationIcon(const QString& path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QIcon();
    QIcon icon;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
