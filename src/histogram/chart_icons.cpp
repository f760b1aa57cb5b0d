/*
 * Paints each chart tool bar icon into a transparent 16 × 16 pixmap with antialiasing, one switch
 * case per ChartIcon value, and wraps that pixmap in a QIcon. All coordinates are pixels of that
 * pixmap.
 */
#include "chart_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace histogram {

QIcon chartIcon(ChartIcon which)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark(60, 60, 60);
    switch (which) {
    case ChartIcon::Histogram:
        p.setPen(dark);
        p.setBrush(QColor(192, 192, 192));
        // The three bars share the edges at x = 5 and x = 9, and all end at y = 15 (9 + 6, 3 + 12,
        // 6 + 9), so they stand on one baseline.
        p.drawRect(1, 9, 4, 6);
        p.drawRect(5, 3, 4, 12);
        p.drawRect(9, 6, 4, 9);
        break;
    case ChartIcon::Polygon:
        p.setPen(QPen(dark, 2));
        p.drawPolyline(QPolygon({ { 1, 14 }, { 5, 6 }, { 9, 9 }, { 14, 2 } }));
        break;
    case ChartIcon::Normal: {
        QPainterPath path;
        path.moveTo(1, 14);
        for (int x = 1; x <= 15; ++x)
            path.lineTo(x, 14 - 12 * std::exp(-(x - 8) * (x - 8) / 8.0));
        p.setPen(QPen(Qt::red, 1.5));
        p.drawPath(path);
        break;
    }
    case ChartIcon::Labels:
        p.setPen(dark);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(4, 8, 8, 7);
        p.setFont(QFont("Arial", 6, QFont::Bold));
        // The number sits in the top half above the box, like a label over a bar.
        p.drawText(QRect(0, 0, 16, 8), Qt::AlignCenter, "12");
        break;
    case ChartIcon::Legend:
        p.setPen(dark);
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 14, 12);
        p.fillRect(3, 5, 3, 2, Qt::red);
        p.fillRect(3, 9, 3, 2, QColor(0, 128, 128));
        p.drawLine(8, 6, 13, 6);
        p.drawLine(8, 10, 13, 10);
        break;
    case ChartIcon::Markers:
        p.setPen(QPen(dark, 1));
        p.drawLine(1, 13, 14, 3);
        p.setBrush(Qt::red);
        for (QPoint c : { QPoint(3, 11), QPoint(8, 7), QPoint(13, 4) })
            p.drawEllipse(c, 2, 2);
        break;
    case ChartIcon::AutoAxis:
        p.setPen(dark);
        p.drawLine(1, 11, 15, 11);
        for (int x : { 2, 7, 12 })
            p.drawLine(x, 11, x, 13);
        p.setFont(QFont("Arial", 7, QFont::Bold));
        p.drawText(QRect(0, 0, 16, 10), Qt::AlignCenter, "x");
        break;
    case ChartIcon::Filter:
        p.setPen(dark);
        p.setBrush(QColor(0, 128, 192));
        // A funnel: a wide top edge narrowing to a stem two pixels wide from y = 8 down to y = 14.
        p.drawPolygon(QPolygon({ { 1, 2 }, { 15, 2 }, { 9, 8 }, { 9, 14 }, { 7, 14 }, { 7, 8 } }));
        break;
    case ChartIcon::Restore:
        p.setPen(QPen(QColor(0, 128, 0), 2));
        // Qt angles are in sixteenths of a degree: the arc starts at the top and sweeps 270°
        // counterclockwise, leaving the upper-right quarter open.
        p.drawArc(QRect(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setBrush(QColor(0, 128, 0));
        // The arrowhead at the top of the arc points left, the way the arc runs from its start.
        p.drawPolygon(QPolygon({ { 8, 0 }, { 8, 6 }, { 4, 3 } }));
        break;
    }
    return QIcon(pixmap);
}

} // namespace histogram
