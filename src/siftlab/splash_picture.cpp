/*
 * Paints the 450 x 300 splash image into a transparent pixmap. The image is a rounded, clipped
 * card with a warm gradient and random flour dust, a sieve drawn as a clipped mesh holding specks,
 * groats and wheat kernels, a wooden rim, and the title, subtitle and version text on the left. A
 * fixed random seed makes every call produce the same picture. Drawing goes from back to front, so
 * later strokes cover earlier ones. The two helpers each draw one kernel or one groat at a given
 * place.
 */
#include "splash_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace siftlab {

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 300;

// A wheat kernel: an egg-shaped body with a crease along its length, lit from the upper left.
void drawKernel(QPainter& p, QPointF centre, double length, double angle, QColor tone)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    // The body's width is 0.56 of its length, for example 22.4 for a 40-unit kernel; every curve
    // point below is scaled from these two values around the origin that translate and rotate
    // placed.
    const double w = length * 0.56;
    QPainterPath body;
    body.moveTo(-length / 2, 0);
    body.cubicTo(-length / 2, -w * 0.62, length * 0.18, -w * 0.58, length / 2, -w * 0.06);
    body.cubicTo(length * 0.52, w * 0.1, length * 0.2, w * 0.6, -length * 0.1, w * 0.52);
    body.cubicTo(-length * 0.36, w * 0.46, -length / 2, w * 0.3, -length / 2, 0);
    // The highlight sits up and to the left of the centre, which gives the light from the upper
    // left.
    QRadialGradient fill(QPointF(-length * 0.12, -w * 0.2), length * 0.62);
    fill.setColorAt(0.0, tone.lighter(150));
    fill.setColorAt(0.55, tone);
    fill.setColorAt(1.0, tone.darker(190));
    p.setPen(QPen(tone.darker(260), 0.8));
    p.setBrush(fill);
    p.drawPath(body);
    QPainterPath crease;
    crease.moveTo(-length * 0.38, w * 0.02);
    crease.cubicTo(-length * 0.1, w * 0.12, length * 0.18, w * 0.08, length * 0.42, -w * 0.02);
    p.setPen(QPen(tone.darker(210), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crease);
    // The bearded tip.
    p.setPen(QPen(tone.lighter(170), 0.7));
    // Three bristles fan out from the tip, their ends at -1.6, 0 and +1.6 from the tip's height.
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(length * 0.47, -w * 0.04), QPointF(length * 0.57, -w * 0.04 + i * 1.6));
    // restore undoes the translate, rotate, pen and brush, so the next kernel starts in page
    // coordinates.
    p.restore();
}

// A piece of groats: a rounded, slightly irregular polygon with a darker unhulled patch.
void drawGroat(QPainter& p, QPointF centre, double radius, QRandomGenerator& rng, bool hulled)
{
    QPainterPath piece;
    const int corners = 7;
    // i runs to corners inclusive, and i % corners maps the last step back to angle 0, so the
    // outline returns towards its start; each point draws its own radius.
    for (int i = 0; i <= corners; ++i) {
        const double a = 2 * M_PI * (i % corners) / corners;
        // The radius varies from 0.78 to 1.08 of radius, and the y offset is squashed to 0.85, so
        // each piece is a little flat and irregular.
        const double r = radius * (0.78 + 0.3 * rng.generateDouble());
        const QPointF pt = centre + QPointF(r * std::cos(a), r * std::sin(a) * 0.85);
        if (i == 0)
            piece.moveTo(pt);
        else
            piece.lineTo(pt);
    }
    QRadialGradient fill(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.4);
    fill.setColorAt(0, QColor(250, 236, 196));
    fill.setColorAt(1, QColor(206, 174, 112));
    p.setPen(QPen(QColor(120, 90, 40), 0.6));
    p.setBrush(fill);
    p.drawPath(piece);
    // Pen and brush stay changed for the caller; splashPicture sets both again before its next
    // drawing.
    if (!hulled) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(112, 72, 34, 210));
        p.drawEllipse(centre + QPointF(radius * 0.2, radius * 0.1), radius * 0.45, radius * 0.35);
    }
}

} // namespace

QPixmap splashPicture()
{
    QPixmap picture(kWidth, kHeight);
    // The transparent fill and the clip below leave everything outside the rounded outline
    // transparent, which SplashWindow uses as its window mask.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 22, 22);
    p.setClipPath(outline);

    // A warm dark ground, brighter towards the sieve.
    QLinearGradient ground(0, 0, kWidth, kHeight);
    ground.setColorAt(0.0, QColor(38, 26, 16));
    ground.setColorAt(0.6, QColor(70, 45, 22));
    ground.setColorAt(1.0, QColor(104, 68, 30));
    p.fillRect(picture.rect(), ground);
    QRadialGradient glow(QPointF(350, 175), 210);
    glow.setColorAt(0, QColor(255, 214, 140, 90));
    glow.setColorAt(1, QColor(255, 214, 140, 0));
    p.fillRect(picture.rect(), glow);

    // A fixed seed gives the same dust, specks and groat sizes on each call, so the picture does
    // not change between runs.
    QRandomGenerator rng(20240611);
    // Flour dust over the whole ground.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 420; ++i) {
        const QPointF at(rng.bounded(kWidth), rng.bounded(kHeight));
        // The product of two uniform draws skews radii towards small values: they range from 0.4
        // to 1.7, and most fall below the middle.
        const double r = 0.4 + 1.3 * rng.generateDouble() * rng.generateDouble();
        p.setBrush(QColor(255, 244, 222, 30 + rng.bounded(70)));
        p.drawEllipse(at, r, r);
    }

    // The sieve: a wooden rim around a woven mesh.
    const QPointF centre(352, 182);
    const double rim = 104;
    QPainterPath inside;
    inside.addEllipse(centre, rim - 9, rim - 9);
    p.save();
    // IntersectClip keeps the card outline in force while limiting the mesh to the inside of the
    // rim, 9 units in from its radius.
    p.setClipPath(inside, Qt::IntersectClip);
    QRadialGradient meshGround(centre, rim);
    meshGround.setColorAt(0, QColor(64, 46, 26));
    meshGround.setColorAt(1, QColor(30, 21, 12));
    p.fillRect(QRectF(centre.x() - rim, centre.y() - rim, 2 * rim, 2 * rim), meshGround);
    p.setPen(QPen(QColor(214, 186, 132, 70), 0.8));
    // Lines every 6.5 units from -104 to +104 give 33 lines each way; the clip trims them to the
    // circle.
    for (double d = -rim; d <= rim; d += 6.5) {
        p.drawLine(QPointF(centre.x() + d, centre.y() - rim), QPointF(centre.x() + d, centre.y() + rim));
        p.drawLine(QPointF(centre.x() - rim, centre.y() + d), QPointF(centre.x() + rim, centre.y() + d));
    }
    // Flour specks sifted through the mesh, groats and kernels resting on it.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const double a = 2 * M_PI * rng.generateDouble();
        // The square root of a uniform value spreads the specks evenly over the disc's area
        // instead of crowding its centre; all stay within rim - 12 = 92 of the centre.
        const double r = (rim - 12) * std::sqrt(rng.generateDouble());
        const double s = 0.5 + 1.6 * rng.generateDouble();
        p.setBrush(QColor(250, 240, 220, 110 + rng.bounded(140)));
        p.drawEllipse(centre + QPointF(r * std::cos(a), r * std::sin(a)), s, s);
    }
    const QPointF groats[] = { { 300, 130 }, { 318, 226 }, { 404, 246 }, { 286, 186 }, { 420, 146 }, { 372, 118 },
        { 338, 262 }, { 430, 198 }, { 392, 212 } };
    int n = 0;
    for (const QPointF& g : groats)
        drawGroat(p, g, 6.5 + 3 * rng.generateDouble(), rng, (n++ % 3) != 1);
    struct Kernel {
        QPointF at;
        double length, angle;
    };
    const Kernel kernels[] = { { { 340, 160 }, 40, -28 }, { { 384, 178 }, 38, 35 }, { { 330, 204 }, 36, 12 },
        { { 372, 226 }, 39, -62 }, { { 402, 128 }, 34, 70 }, { { 300, 242 }, 33, -15 } };
    for (const Kernel& k : kernels)
        drawKernel(p, k.at, k.length, k.angle, QColor(206, 148, 62));
    // Restoring ends the mesh clip, so the rim below is drawn over the edge of the mesh.
    p.restore();

    QConicalGradient wood(centre, 40);
    wood.setColorAt(0.0, QColor(214, 166, 98));
    wood.setColorAt(0.25, QColor(160, 108, 52));
    wood.setColorAt(0.5, QColor(226, 182, 116));
    wood.setColorAt(0.75, QColor(150, 98, 46));
    wood.setColorAt(1.0, QColor(214, 166, 98));
    // A 13-wide pen on a circle of radius 101 covers 94.5 to 107.5; the two thin dark rings at
    // exactly those radii outline the wood.
    p.setPen(QPen(QBrush(wood), 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, rim - 3, rim - 3);
    p.setPen(QPen(QColor(40, 24, 10, 200), 1.2));
    p.drawEllipse(centre, rim + 3.5, rim + 3.5);
    p.drawEllipse(centre, rim - 9.5, rim - 9.5);

    // Title and lettering.
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(40);
    title.setBold(true);
    title.setLetterSpacing(QFont::PercentageSpacing, 102);
    p.setFont(title);
    // The title is drawn twice: first a translucent black copy offset 2 right and 2 down as a
    // shadow, then the gold one over it.
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(QPointF(30, 82), QStringLiteral("Ситоскопия"));
    // The vertical gradient spans y 50 to 84, roughly the height of the 40-pixel title whose
    // baseline is at 80.
    QLinearGradient gold(0, 50, 0, 84);
    gold.setColorAt(0, QColor(255, 240, 200));
    gold.setColorAt(1, QColor(232, 186, 96));
    // Text is filled with the pen, so the gold gradient goes into a pen rather than a brush.
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(QPointF(28, 80), QStringLiteral("Ситоскопия"));

    p.setPen(QPen(QColor(232, 186, 96, 200), 1.4));
    p.drawLine(QPointF(30, 96), QPointF(214, 96));
    p.setBrush(QColor(232, 186, 96));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(222, 96), 2.6, 2.6);

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(14);
    p.setFont(subtitle);
    p.setPen(QColor(240, 222, 188));
    p.drawText(QPointF(30, 124), QStringLiteral("Гранулометрический анализ"));
    // Three short lines, so the text stays clear of the sieve on the right.
    p.drawText(QPointF(30, 143), QStringLiteral("продуктов помола"));
    p.drawText(QPointF(30, 162), QStringLiteral("по изображениям"));

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(214, 190, 150));
    p.drawText(QPointF(30, 200), QStringLiteral("мука  •  зерно"));
    p.drawText(QPointF(30, 217), QStringLiteral("крупа  •  отруби"));

    QFont version(QStringLiteral("DejaVu Sans"));
    version.setPixelSize(13);
    version.setBold(true);
    p.setFont(version);
    p.setPen(QColor(255, 232, 180));
    p.drawText(QPointF(30, 268), QStringLiteral("Версия " SIFTLAB_VERSION));

    // Clipping is turned off so that the outline's stroke is not cut in half by the clip it
    // defines.
    p.setClipping(false);
    p.setPen(QPen(QColor(20, 12, 6), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    // end() finishes painting before the pixmap is returned.
    p.end();
    return picture;
}

} // namespace siftlab
