/*
 * Draws every toolbar and menu icon with QPainter on a 24-unit square grid. paintIcon picks one
 * drawing per ToolIcon, built from straight paths and from a few helpers (kernel, groat,
 * flourHeap, sheetStack, window, arrowHead). paintToolIcon scales that grid to the side asked for,
 * and toolIcon renders each icon at five pixmap sizes once, then keeps the QIcon in a
 * function-local cache. Helpers that translate or rotate wrap their drawing in save/restore, so
 * the caller's transform is unchanged when they return.
 */
#include "toolbar_icons.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>

namespace siftlab {

// Every icon is drawn on a 24 x 24 grid; the painter is scaled to the size asked for.

namespace {

// Shared outline colour for the histogram axes, the scanner body, the binarize frame, the window
// frames and the preview eye.
const QColor kOutline(52, 52, 60);

// The gradient runs from a at y = top to b at y = bottom and is constant along x; callers pass the
// shape's own top and bottom so the whole colour range falls inside that shape.
QLinearGradient vertical(double top, double bottom, QColor a, QColor b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// An ellipse len long and 0.58 len wide centred on c, turned by angle degrees (clockwise, as y
// grows downward), with a crease along its length; for len 11 the width is 6.38 units.
void kernel(QPainter& p, QPointF c, double len, double angle)
{
    p.save();
    p.translate(c);
    p.rotate(angle);
    const double w = len * 0.58;
    // The gradient centre sits up and left of the middle with radius 0.6 len, so the kernel is lit
    // from that side.
    QRadialGradient fill(QPointF(-len * 0.12, -w * 0.22), len * 0.6);
    fill.setColorAt(0, QColor(252, 214, 130));
    fill.setColorAt(0.6, QColor(214, 152, 58));
    fill.setColorAt(1, QColor(150, 92, 28));
    p.setPen(QPen(QColor(110, 64, 18), 0.8));
    p.setBrush(fill);
    p.drawEllipse(QRectF(-len / 2, -w / 2, len, w));
    p.setPen(QPen(QColor(130, 78, 22), 0.9, Qt::SolidLine, Qt::RoundCap));
    // The crease spans from -0.34 len to +0.34 len in the kernel's own rotated frame, slightly
    // tilted.
    p.drawLine(QPointF(-len * 0.34, w * 0.05), QPointF(len * 0.34, -w * 0.02));
    p.restore();
}

// An uneven hexagon around c whose corners lie at r times a per-corner factor; hull adds a dark
// oval offset toward the lower right.
void groat(QPainter& p, QPointF c, double r, bool hull)
{
    QPainterPath piece;
    // One factor per corner; values below 1 pull that corner in, which makes the outline
    // irregular.
    const double k[] = { 1.0, 0.86, 1.04, 0.9, 1.0, 0.84 };
    // Seven passes for six corners: pass 6 maps back to corner 0 through i % 6, so the path ends
    // on its start point and the outline closes without closeSubpath. Corners are 60 degrees
    // apart, shifted by 0.3 radians.
    for (int i = 0; i <= 6; ++i) {
        const double a = 2 * M_PI * (i % 6) / 6 + 0.3;
        const QPointF pt = c + QPointF(r * k[i % 6] * std::cos(a), r * k[i % 6] * std::sin(a));
        i == 0 ? piece.moveTo(pt) : piece.lineTo(pt);
    }
    QRadialGradient fill(c - QPointF(r * 0.3, r * 0.35), r * 1.5);
    fill.setColorAt(0, QColor(255, 246, 214));
    fill.setColorAt(1, QColor(214, 180, 110));
    p.setPen(QPen(QColor(130, 96, 40), 0.7));
    p.setBrush(fill);
    p.drawPath(piece);
    if (hull) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(112, 66, 30));
        p.drawEllipse(c + QPointF(r * 0.25, r * 0.15), r * 0.42, r * 0.34);
    }
}

// A heap of flour with a few loose particles; bran adds brown flakes. c is the middle of the
// heap's base, r its half width.
void flourHeap(QPainter& p, QPointF c, double r, bool bran)
{
    // Two cubics rise from the left base point (c.x - r) to the top at c.y - 1.05 r and fall to
    // the right base point, giving a rounded mound.
    QPainterPath heap;
    heap.moveTo(c.x() - r, c.y());
    heap.cubicTo(c.x() - r * 0.55, c.y() - r * 0.25, c.x() - r * 0.35, c.y() - r * 1.05, c.x(), c.y() - r * 1.05);
    heap.cubicTo(c.x() + r * 0.35, c.y() - r * 1.05, c.x() + r * 0.55, c.y() - r * 0.25, c.x() + r, c.y());
    heap.closeSubpath();
    QRadialGradient fill(QPointF(c.x() - r * 0.3, c.y() - r * 0.8), r * 1.5);
    fill.setColorAt(0, QColor(255, 255, 252));
    fill.setColorAt(0.5, QColor(242, 230, 204));
    fill.setColorAt(1, QColor(200, 176, 128));
    p.setPen(QPen(QColor(120, 94, 54), 0.9));
    p.setBrush(fill);
    p.drawPath(heap);
    // The wooden bowl it lies in.
    QPainterPath bowl;
    // The bowl is drawn after the heap: its rim at c.y - 0.12 r covers the bottom edge of the
    // heap, and it reaches 1.08 r to each side, a little wider than the heap.
    bowl.moveTo(c.x() - r * 1.08, c.y() - r * 0.12);
    bowl.lineTo(c.x() + r * 1.08, c.y() - r * 0.12);
    bowl.cubicTo(c.x() + r * 0.95, c.y() + r * 0.3, c.x() + r * 0.6, c.y() + r * 0.36, c.x(), c.y() + r * 0.36);
    bowl.cubicTo(
        c.x() - r * 0.6, c.y() + r * 0.36, c.x() - r * 0.95, c.y() + r * 0.3, c.x() - r * 1.08, c.y() - r * 0.12);
    QLinearGradient wood(0, c.y() - r * 0.12, 0, c.y() + r * 0.36);
    wood.setColorAt(0, QColor(196, 128, 58));
    wood.setColorAt(1, QColor(120, 70, 26));
    p.setPen(QPen(QColor(90, 50, 16), 0.8));
    p.setBrush(wood);
    p.drawPath(bowl);
    p.setPen(Qt::NoPen);
    // Each row is an x offset, a y offset (both in units of r) and a radius fraction; the drawn
    // radius is fraction × r × 1.6, so 0.07 with r = 10 gives 1.12 units.
    const double specks[][3] = { { -0.9, -0.55, 0.07 }, { 0.85, -0.7, 0.06 }, { -0.6, -1.05, 0.05 },
        { 0.6, -1.15, 0.055 }, { 0.05, -1.35, 0.05 }, { 1.0, -0.25, 0.05 } };
    for (const auto& d : specks) {
        p.setBrush(QColor(200, 182, 146));
        p.drawEllipse(c + QPointF(d[0] * r, d[1] * r), d[2] * r * 1.6, d[2] * r * 1.6);
    }
    if (bran) {
        // Each row is an x and y offset in units of r and a rotation in degrees; every flake is an
        // oval 0.17 r by 0.09 r.
        const double flakes[][3]
            = { { -0.35, -0.35, 25 }, { 0.25, -0.55, -30 }, { 0.45, -0.18, 10 }, { -0.05, -0.75, 60 } };
        for (const auto& f : flakes) {
            p.save();
            p.translate(c + QPointF(f[0] * r, f[1] * r));
            p.rotate(f[2]);
            p.setBrush(QColor(160, 92, 40));
            p.drawEllipse(QPointF(0, 0), r * 0.17, r * 0.09);
            p.restore();
        }
    }
}

// Two 13 × 15 sheets, the second 3 right and 2.5 lower, drawn over the first. Ruled lines start 3
// below a sheet's top every 2.5 while y stays under bottom - 6: for the first sheet (top 1.5,
// bottom 16.5) that is y = 4.5, 7 and 9.5.
void sheetStack(QPainter& p)
{
    for (int i = 0; i < 2; ++i) {
        const QRectF r(1.5 + i * 3, 1.5 + i * 2.5, 13, 15);
        p.setPen(QPen(QColor(110, 118, 130), 0.9));
        p.setBrush(vertical(r.top(), r.bottom(), QColor(255, 255, 255), QColor(220, 226, 236)));
        p.drawRect(r);
        p.setPen(QPen(QColor(160, 170, 186), 0.8));
        for (double y = r.top() + 3; y < r.bottom() - 6; y += 2.5)
            p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// A window frame with a title bar inset by half a unit, at most 3.5 units or a third of the height
// tall; a 9-unit-high window gets a 3-unit bar.
void window(QPainter& p, const QRectF& r, QColor title)
{
    p.setPen(QPen(kOutline, 0.9));
    p.setBrush(QColor(250, 251, 253));
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, std::min(3.5, r.height() / 3)));
}

// A filled triangle whose tip is at tip, pointing along +x before rotation: its base lies size
// behind the tip and is 1.5 size tall. An angle of 0 points right, 180 left.
void arrowHead(QPainter& p, QPointF tip, double angleDeg, double size, QColor colour)
{
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-size, -size * 0.75);
    head.lineTo(-size, size * 0.75);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
    p.restore();
}

// One case per ToolIcon value; with no default branch, a value outside the enumeration draws
// nothing.
void paintIcon(QPainter& p, ToolIcon which)
{
    switch (which) {
    case ToolIcon::Open: {
        p.setPen(QPen(QColor(138, 92, 20), 0.9));
        p.setBrush(QColor(214, 160, 52));
        QPainterPath back;
        back.moveTo(2, 5);
        back.lineTo(8.5, 5);
        back.lineTo(10.5, 7);
        back.lineTo(20, 7);
        back.lineTo(20, 19.5);
        back.lineTo(2, 19.5);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(QColor(255, 255, 255));
        p.setPen(QPen(QColor(170, 170, 170), 0.7));
        // The sheet of paper is drawn between the back and the front of the folder, so the front
        // flap hides its lower part.
        p.drawRect(QRectF(4.5, 8.5, 13, 9));
        QPainterPath front;
        front.moveTo(5, 10.5);
        front.lineTo(23, 10.5);
        front.lineTo(19.5, 19.5);
        front.lineTo(2, 19.5);
        front.closeSubpath();
        p.setPen(QPen(QColor(138, 92, 20), 0.9));
        p.setBrush(vertical(10.5, 19.5, QColor(255, 214, 110), QColor(232, 168, 48)));
        p.drawPath(front);
        break;
    }
    case ToolIcon::Save: {
        p.setPen(QPen(QColor(28, 54, 100), 0.9));
        p.setBrush(vertical(2, 22, QColor(86, 136, 210), QColor(44, 88, 160)));
        QPainterPath body;
        body.moveTo(2.5, 2.5);
        body.lineTo(18.5, 2.5);
        body.lineTo(21.5, 5.5);
        body.lineTo(21.5, 21.5);
        body.lineTo(2.5, 21.5);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(QColor(206, 212, 222));
        p.setPen(QPen(QColor(90, 96, 110), 0.7));
        p.drawRect(QRectF(6.5, 2.5, 10, 6.5));
        p.setBrush(QColor(44, 88, 160));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(13, 3.7, 2.2, 4.2));
        p.setBrush(QColor(252, 252, 248));
        p.setPen(QPen(QColor(90, 96, 110), 0.7));
        p.drawRect(QRectF(5, 12.5, 14, 9));
        p.setPen(QPen(QColor(150, 160, 176), 0.8));
        for (double y = 15; y < 21; y += 2.2)
            p.drawLine(QPointF(7, y), QPointF(17, y));
        break;
    }
    case ToolIcon::Histogram: {
        p.setPen(QPen(kOutline, 1.1));
        p.drawLine(QPointF(2.5, 2), QPointF(2.5, 21.5));
        p.drawLine(QPointF(2.5, 21.5), QPointF(22.5, 21.5));
        // Bar i starts at x = 4 + 3.1 i, is 2.7 wide and stands on y = 21, just above the axis;
        // the sixth bar ends at 22.2, inside the axis end at 22.5.
        const double heights[] = { 5, 11, 16, 12, 7, 3 };
        const QColor colours[] = { { 86, 150, 220 }, { 86, 150, 220 }, { 64, 124, 200 }, { 86, 150, 220 },
            { 86, 150, 220 }, { 86, 150, 220 } };
        for (int i = 0; i < 6; ++i) {
            const QRectF bar(4 + i * 3.1, 21 - heights[i], 2.7, heights[i]);
            p.setPen(QPen(QColor(30, 70, 130), 0.6));
            p.setBrush(vertical(bar.top(), bar.bottom(), colours[i].lighter(125), colours[i]));
            p.drawRect(bar);
        }
        // Two cubics meet at the peak (12.5, 3), drawn over the bars as a bell-shaped curve.
        QPainterPath curve;
        curve.moveTo(3.5, 20);
        curve.cubicTo(8, 19, 9, 3, 12.5, 3);
        curve.cubicTo(16, 3, 17, 19, 22, 20);
        p.setPen(QPen(QColor(214, 48, 40), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        break;
    }
    case ToolIcon::Scan: {
        p.setPen(QPen(kOutline, 0.9));
        p.setBrush(vertical(11, 20, QColor(236, 238, 242), QColor(176, 182, 192)));
        p.drawRoundedRect(QRectF(1.5, 11.5, 21, 8.5), 1.5, 1.5);
        p.setBrush(vertical(6, 11, QColor(140, 146, 158), QColor(96, 102, 114)));
        QPainterPath lid;
        lid.moveTo(2, 11.5);
        lid.lineTo(5, 5.5);
        lid.lineTo(22, 5.5);
        lid.lineTo(22, 11.5);
        lid.closeSubpath();
        p.drawPath(lid);
        p.setPen(QPen(QColor(60, 220, 110), 1.6));
        p.drawLine(QPointF(4, 14.5), QPointF(20, 14.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 200, 90));
        p.drawEllipse(QPointF(19.5, 17.8), 0.9, 0.9);
        break;
    }
    case ToolIcon::Binarize: {
        const QRectF frame(2.5, 2.5, 19, 19);
        QLinearGradient photo(2, 2, 12, 22);
        photo.setColorAt(0, QColor(232, 196, 120));
        photo.setColorAt(1, QColor(120, 78, 36));
        p.setPen(Qt::NoPen);
        p.setBrush(photo);
        p.drawRect(QRectF(2.5, 2.5, 9.5, 19));
        p.setBrush(Qt::black);
        p.drawRect(QRectF(12, 2.5, 9.5, 19));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(15, 7), 1.8, 1.5);
        p.drawEllipse(QPointF(18.8, 12), 1.5, 2.2);
        p.drawEllipse(QPointF(14.8, 17), 2.1, 1.7);
        p.setBrush(QColor(250, 236, 200));
        p.drawEllipse(QPointF(5, 7), 1.8, 1.5);
        p.drawEllipse(QPointF(8.8, 12), 1.5, 2.2);
        p.drawEllipse(QPointF(4.8, 17), 2.1, 1.7);
        p.setPen(QPen(kOutline, 0.9));
        p.setBrush(Qt::NoBrush);
        p.drawRect(frame);
        break;
    }
    case ToolIcon::Contour: {
        // Two particles of a scan with their traced outlines.
        p.setPen(QPen(QColor(90, 96, 110), 0.8));
        p.setBrush(QColor(36, 36, 44));
        p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 2, 2);
        QPainterPath big;
        big.moveTo(4.5, 10);
        big.cubicTo(4, 5.5, 9, 3.5, 12.5, 5);
        big.cubicTo(15.5, 6.2, 16.5, 9, 14.5, 12);
        big.cubicTo(13, 14.5, 10, 16, 7, 15);
        big.cubicTo(5.2, 14.3, 4.7, 12, 4.5, 10);
        QPainterPath small;
        small.moveTo(14, 17.5);
        small.cubicTo(14.5, 15, 18, 14, 19.8, 15.8);
        small.cubicTo(21, 17.2, 20, 20.2, 17.5, 20.4);
        small.cubicTo(15.2, 20.6, 13.7, 19.3, 14, 17.5);
        p.setBrush(QColor(255, 214, 64));
        p.setPen(QPen(QColor(236, 40, 36), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(big);
        p.drawPath(small);
        break;
    }
    case ToolIcon::Flour:
        flourHeap(p, QPointF(12, 18), 10, false);
        break;
    case ToolIcon::Grain:
        kernel(p, QPointF(8.5, 13.5), 11, -50);
        kernel(p, QPointF(14.5, 9), 12, 20);
        kernel(p, QPointF(15.5, 17), 11.5, -15);
        break;
    case ToolIcon::Groats:
        groat(p, QPointF(7.5, 8), 5, false);
        groat(p, QPointF(16.5, 8.5), 4.6, true);
        groat(p, QPointF(11.5, 16.5), 5.2, true);
        break;
    case ToolIcon::FlourFiles:
        sheetStack(p);
        flourHeap(p, QPointF(15.5, 19.5), 7.5, false);
        break;
    case ToolIcon::GrainFiles:
        sheetStack(p);
        kernel(p, QPointF(14, 16.5), 10, -35);
        kernel(p, QPointF(18.5, 13), 9, 40);
        break;
    case ToolIcon::GroatsFiles:
        sheetStack(p);
        groat(p, QPointF(13.5, 16.5), 4.3, true);
        groat(p, QPointF(19, 14), 3.9, false);
        groat(p, QPointF(18.5, 20), 3.4, true);
        break;
    case ToolIcon::Units: {
        p.save();
        p.translate(12, 12);
        p.rotate(-35);
        const QRectF ruler(-11, -4.5, 22, 9);
        p.setPen(QPen(QColor(130, 96, 10), 0.9));
        p.setBrush(vertical(-4.5, 4.5, QColor(255, 226, 110), QColor(232, 186, 40)));
        p.drawRect(ruler);
        p.setPen(QPen(QColor(70, 50, 10), 0.8));
        // Eleven ticks 1.9 units apart from -9.5 to 9.5 on the ruler's top edge: ticks 0, 5 and 10
        // reach down to -0.5, the other even ones to -2, the odd ones to -3.
        for (int i = 0; i <= 10; ++i) {
            const double x = -9.5 + i * 1.9;
            p.drawLine(QPointF(x, -4.5), QPointF(x, i % 5 == 0 ? -0.5 : i % 2 == 0 ? -2 : -3));
        }
        p.restore();
        break;
    }
    case ToolIcon::Options: {
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen steps of π/8: even steps lie on radius 10.5 (tooth tops), odd steps on 7.8
        // (gaps), and each adds two points 0.14 radians either side of its angle, so straight
        // lines join them into the tooth flanks.
        for (int i = 0; i < teeth * 2; ++i) {
            const double a0 = M_PI * i / teeth - 0.14;
            const double a1 = M_PI * i / teeth + 0.14;
            const double r = (i % 2 == 0) ? 10.5 : 7.8;
            const QPointF p0(12 + r * std::cos(a0), 12 + r * std::sin(a0));
            const QPointF p1(12 + r * std::cos(a1), 12 + r * std::sin(a1));
            i == 0 ? gear.moveTo(p0) : gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        // The centre circle is inside the gear outline as well, so OddEvenFill leaves it as an
        // unfilled hole.
        gear.addEllipse(QPointF(12, 12), 3.4, 3.4);
        gear.setFillRule(Qt::OddEvenFill);
        QRadialGradient metal(QPointF(9, 8), 14);
        metal.setColorAt(0, QColor(214, 220, 230));
        metal.setColorAt(1, QColor(110, 118, 134));
        p.setPen(QPen(QColor(60, 66, 78), 0.9));
        p.setBrush(metal);
        p.drawPath(gear);
        break;
    }
    case ToolIcon::Tile:
        window(p, QRectF(1.5, 2.5, 10, 9), QColor(60, 110, 190));
        window(p, QRectF(12.5, 2.5, 10, 9), QColor(60, 110, 190));
        window(p, QRectF(1.5, 12.5, 10, 9), QColor(60, 110, 190));
        window(p, QRectF(12.5, 12.5, 10, 9), QColor(60, 110, 190));
        break;
    case ToolIcon::Cascade:
        window(p, QRectF(1.5, 1.5, 13, 11), QColor(120, 150, 200));
        window(p, QRectF(5.5, 5.5, 13, 11), QColor(90, 130, 196));
        window(p, QRectF(9.5, 9.5, 13, 12), QColor(60, 110, 190));
        break;
    case ToolIcon::Export: {
        p.setPen(QPen(QColor(110, 118, 130), 0.9));
        p.setBrush(vertical(2, 22, QColor(255, 255, 255), QColor(222, 228, 238)));
        p.drawRect(QRectF(2.5, 2.5, 13, 19));
        p.setPen(QPen(QColor(150, 160, 180), 0.8));
        for (double y = 6; y < 19; y += 2.6) {
            p.drawLine(QPointF(4.5, y), QPointF(8, y));
            p.drawLine(QPointF(9.5, y), QPointF(13.5, y));
        }
        p.setPen(QPen(QColor(40, 150, 60), 2.6, Qt::SolidLine, Qt::RoundCap));
        // The line stops at 18.5; the arrowhead with tip 23 and size 5.5 has its base at 17.5, so
        // it covers the line's rounded end.
        p.drawLine(QPointF(10, 14), QPointF(18.5, 14));
        arrowHead(p, QPointF(23, 14), 0, 5.5, QColor(40, 150, 60));
        break;
    }
    case ToolIcon::About: {
        QRadialGradient ball(QPointF(9, 8), 14);
        ball.setColorAt(0, QColor(120, 176, 240));
        ball.setColorAt(1, QColor(30, 84, 170));
        p.setPen(QPen(QColor(20, 56, 120), 0.9));
        p.setBrush(ball);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 7), 1.6, 1.6);
        p.drawRoundedRect(QRectF(10.6, 10, 2.8, 8.5), 1, 1);
        break;
    }
    case ToolIcon::Preview: {
        QPainterPath eye;
        eye.moveTo(1.5, 12);
        eye.quadTo(12, 1.5, 22.5, 12);
        eye.quadTo(12, 22.5, 1.5, 12);
        p.setPen(QPen(kOutline, 1));
        p.setBrush(QColor(252, 252, 252));
        p.drawPath(eye);
        QRadialGradient iris(QPointF(11, 11), 5);
        iris.setColorAt(0, QColor(110, 170, 230));
        iris.setColorAt(1, QColor(30, 80, 160));
        p.setBrush(iris);
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10.6, 10.6), 0.9, 0.9);
        break;
    }
    case ToolIcon::Defaults: {
        p.setPen(QPen(QColor(40, 120, 60), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree: the arc starts at 100 degrees and sweeps 290
        // degrees counter-clockwise, and the arrowhead tip is placed just past its start near the
        // top.
        p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 290 * 16);
        arrowHead(p, QPointF(9.2, 3.2), 200, 5, QColor(40, 120, 60));
        break;
    }
    case ToolIcon::Restore: {
        QPainterPath back;
        back.moveTo(20, 19);
        back.cubicTo(20, 10, 14, 8, 7, 8.5);
        p.setPen(QPen(QColor(40, 90, 170), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(back);
        // The head points left with its base at x = 8, overlapping the curve's end at x = 7 by one
        // unit.
        arrowHead(p, QPointF(2, 8.5), 180, 6, QColor(40, 90, 170));
        break;
    }
    case ToolIcon::Close: {
        p.setPen(QPen(QColor(110, 118, 130), 0.9));
        p.setBrush(vertical(2, 22, QColor(255, 255, 255), QColor(222, 228, 238)));
        p.drawRect(QRectF(3.5, 2.5, 14, 18));
        p.setPen(QPen(QColor(210, 40, 40), 2.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(20.5, 20.5));
        p.drawLine(QPointF(20.5, 12), QPointF(12, 20.5));
        break;
    }
    case ToolIcon::Album: {
        for (int i = 0; i < 2; ++i) {
            p.save();
            p.translate(12, 12);
            // The same photo is drawn twice about the centre, turned -10 then +6 degrees; the
            // second copy lies on top.
            p.rotate(i == 0 ? -10 : 6);
            const QRectF photo(-9, -7.5, 18, 15);
            p.setPen(QPen(QColor(90, 96, 110), 0.8));
            p.setBrush(QColor(255, 255, 255));
            p.drawRect(photo);
            p.setPen(Qt::NoPen);
            p.setBrush(vertical(-6, 5, QColor(150, 200, 250), QColor(210, 232, 250)));
            p.drawRect(QRectF(-7.5, -6, 15, 10));
            p.setBrush(QColor(214, 152, 58));
            p.drawEllipse(QPointF(-2, 1), 3.2, 2);
            p.drawEllipse(QPointF(3.5, -0.5), 2.8, 1.8);
            p.restore();
        }
        break;
    }
    case ToolIcon::Bran:
        flourHeap(p, QPointF(12, 18), 10, true);
        break;
    case ToolIcon::Picture: {
        p.setPen(QPen(QColor(90, 96, 110), 0.9));
        p.setBrush(QColor(30, 30, 36));
        p.drawRect(QRectF(2.5, 4.5, 19, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(246, 238, 220));
        p.drawEllipse(QPointF(7, 9), 2, 1.6);
        p.drawEllipse(QPointF(15, 8.5), 1.5, 2.2);
        p.drawEllipse(QPointF(11, 15), 2.5, 1.8);
        p.drawEllipse(QPointF(18, 15.5), 1.4, 1.2);
        break;
    }
    case ToolIcon::Table: {
        p.setPen(QPen(QColor(90, 96, 110), 0.9));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(2.5, 3.5, 19, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 214, 236));
        p.drawRect(QRectF(3, 4, 18, 3.5));
        p.setPen(QPen(QColor(140, 150, 170), 0.7));
        // Row lines at 7.5, 10.7, 13.9 and 17.1 below the header band, and column lines at 7.5,
        // 12.5 and 17.5.
        for (double y = 7.5; y < 20; y += 3.2)
            p.drawLine(QPointF(2.5, y), QPointF(21.5, y));
        for (double x = 7.5; x < 21; x += 5)
            p.drawLine(QPointF(x, 3.5), QPointF(x, 20.5));
        break;
    }
    }
}

} // namespace

// The factor side / 24 maps the grid onto the requested square; side 48 gives 2. save/restore
// gives the caller back its transform and render hints.
void paintToolIcon(QPainter& painter, ToolIcon which, int side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 24.0, side / 24.0);
    paintIcon(painter, which);
    painter.restore();
}

// The cache is keyed by the enumeration's integer value, so each icon is drawn once per program
// run; later calls return the stored QIcon.
QIcon toolIcon(ToolIcon which)
{
    static QHash<int, QIcon> cache;
    const int key = int(which);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QIcon icon;
    // Five prepared sizes; QIcon picks the pixmap that best fits the size it is asked for.
    for (int side : { 16, 20, 24, 32, 48 }) {
        QPixmap pixmap(side, side);
        // The pixmap starts transparent so everything outside the drawn shape stays see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintToolIcon(painter, which, side);
        // Painting is ended before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(key, icon);
    return icon;
}

} // namespace siftlab
