/*
 * Lets a QPainter draw into a Windows metafile. WmfPaintDevice reports a fixed width × height at
 * 96 dpi and hands QPainter a WmfPaintEngine. The engine receives each primitive, maps its points
 * by the painter's current transform and writes pen, brush, font and shape records to the device's
 * WmfWriter. The engine keeps the pen, brush, font, transform and opacity from updateState and
 * consults them at every draw, dropping strokes and fills that would not show; pixmaps produce
 * nothing. The device declares its writer before its engine, so the writer exists when the engine
 * takes a reference to it.
 */
#include "wmf_paint_device.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>

#include <cmath>

namespace histogram {

namespace {

// One resolution serves both the device metrics and the conversion of point sizes to pixels.
constexpr int kDpi = 96;

sift::WmfColor toWmf(const QColor& c)
{
    // Alpha is dropped here; visibility is decided separately from the pen's and brush's alpha and
    // the opacity.
    return sift::wmfRgb(c.red(), c.green(), c.blue());
}

} // namespace

/// Turns painter calls into metafile records. Coordinates arrive untransformed; the painter's
/// transform is applied here.
class WmfPaintEngine : public QPaintEngine {
public:
    explicit WmfPaintEngine(sift::WmfWriter& writer)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_writer(writer)
    {
    }

    // Nothing is opened or flushed: the records accumulate in the writer, which the device owns.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only the parts marked dirty are taken, and the rest keep their earlier values across
        // calls.
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyFont)
            m_font = state.font();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyOpacity)
            m_opacity = state.opacity();
    }

    void drawPath(const QPainterPath& path) override
    {
        const bool fill = hasBrush() && path.elementCount() > 0;
        // The path is flattened by the transform into device-space polygons, one per subpath, so
        // curves such as ellipses become point lists.
        const QList<QPolygonF> polygons = path.toSubpathPolygons(m_transform);
        for (const QPolygonF& polygon : polygons) {
            // An unfilled subpath is still written as a polygon when it closes on itself with more
            // than two points, such as a rectangle outline; an open one becomes a polyline.
            const bool closed = polygon.size() > 2 && polygon.isClosed();
            if (fill || closed)
                emitPolygon(polygon, fill);
            else
                emitPolyline(polygon);
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << m_transform.map(points[i]);
        // PolylineMode draws an open line. The other modes fill with the brush when it is visible.
        if (mode == PolylineMode)
            emitPolyline(polygon);
        else
            emitPolygon(polygon, hasBrush());
    }

    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        // Integer points are widened and routed through the floating overload, so the transform
        // and the emission are done in one place.
        QList<QPointF> floats;
        for (int i = 0; i < count; ++i)
            floats << QPointF(points[i]);
        drawPolygon(floats.constData(), count, mode);
    }

    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            emitPolyline(QPolygonF { m_transform.map(lines[i].p1()), m_transform.map(lines[i].p2()) });
    }

    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawLines(std::array<QLineF, 1> { QLineF(lines[i]) }.data(), 1);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            emitPolygon(m_transform.map(QPolygonF(rects[i])), hasBrush());
    }

    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            emitPolygon(m_transform.map(QPolygonF(QRectF(rects[i]))), hasBrush());
    }

    void drawEllipse(const QRectF& rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        // An ellipse goes through drawPath, which flattens it into a polygon.
        drawPath(path);
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QString text = item.text();
        // Text is drawn in the pen's colour, so blank text or a pen that cannot show writes
        // nothing.
        if (text.trimmed().isEmpty() || m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0 || m_opacity <= 0)
            return;
        const QFont font = item.font();
        // The square root of the absolute determinant is the transform's linear scale; a uniform
        // scale by 2 gives a determinant of 4 and a factor of 2.
        const double scale = std::sqrt(std::fabs(m_transform.determinant()));
        // pixelSize is not positive for a font set in points, so points are converted at 96 dpi. A
        // 12-point font gives 16 pixels, and a scale of 2 makes the height 32.
        double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;
        // Qt y runs down, so a clockwise screen angle is a negative metafile escapement.
        const double angle = std::atan2(m_transform.m12(), m_transform.m11()) * 180.0 / M_PI;
        sift::WmfFont wmfFont;
        wmfFont.height = std::max(1, int(std::lround(pixels * scale)));
        // Weights collapse to two values: DemiBold and heavier become 700, everything else 400.
        wmfFont.weight = font.weight() >= QFont::DemiBold ? 700 : 400;
        wmfFont.italic = font.italic();
        // Escapement is in tenths of a degree. A transform rotated 90° clockwise on screen has m11
        // = 0 and m12 = 1, so the angle is 90 and the escapement is -900.
        wmfFont.escapement = int(std::lround(-angle * 10));
        wmfFont.face = font.family().toStdString();
        if (wmfFont.face.empty())
            wmfFont.face = "Arial";
        m_writer.setFont(wmfFont);
        const sift::WmfColor color = toWmf(m_pen.color());
        // A text-colour record is written only on the first text or when the colour changes;
        // m_haveTextColor keeps black (0) from looking already set.
        if (color != m_textColor || !m_haveTextColor) {
            m_writer.setTextColor(color);
            m_textColor = color;
            m_haveTextColor = true;
        }
        // The anchor point is mapped by the same transform as the shapes, then rounded to integer
        // metafile coordinates.
        const QPointF at = m_transform.map(p);
        m_writer.text(int(std::lround(at.x())), int(std::lround(at.y())), text.toStdString());
    }

private:
    // A brush counts as visible only when it has a style, its effective colour has some alpha and
    // the opacity is above zero.
    bool hasBrush() const { return m_brush.style() != Qt::NoBrush && brushColor().alpha() > 0 && m_opacity > 0; }

    QColor brushColor() const
    {
        // A gradient is reduced to the colour of its first stop, because the brush record carries
        // a single colour.
        if (m_brush.gradient() && !m_brush.gradient()->stops().isEmpty())
            return m_brush.gradient()->stops().first().second;
        return m_brush.color();
    }

    void selectPen(bool visible)
    {
        sift::WmfPen pen;
        // An outline that must not show still gets a null pen record, so a filled polygon is drawn
        // without a border.
        if (!visible || m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0 || m_opacity <= 0) {
            pen.style = sift::WmfPenStyle::Null;
            pen.width = 0;
        } else {
            switch (m_pen.style()) {
            case Qt::DashLine:
                pen.style = sift::WmfPenStyle::Dash;
                break;
            case Qt::DotLine:
                pen.style = sift::WmfPenStyle::Dot;
                break;
            case Qt::DashDotLine:
                pen.style = sift::WmfPenStyle::DashDot;
                break;
            case Qt::DashDotDotLine:
                pen.style = sift::WmfPenStyle::DashDotDot;
                break;
            // Solid lines and custom dash patterns both map to a solid pen.
            default:
                pen.style = sift::WmfPenStyle::Solid;
            }
            // A cosmetic pen keeps its width in device pixels, while other pens scale with the
            // transform. Widths round up to at least 1, so width 1.5 at scale 2 becomes 3, and a
            // width of 0 becomes 1.
            const double scale = m_pen.isCosmetic() ? 1.0 : std::sqrt(std::fabs(m_transform.determinant()));
            pen.width = std::max(1, int(std::lround(m_pen.widthF() * scale)));
            pen.color = toWmf(m_pen.color());
        }
        m_writer.setPen(pen);
    }

    static std::vector<sift::WmfPoint> points(const QPolygonF& polygon)
    {
        std::vector<sift::WmfPoint> out;
        out.reserve(std::size_t(polygon.size()));
        for (const QPointF& p : polygon) {
            // Points are rounded to integers, and consecutive duplicates are dropped: (0.2, 0) and
            // (0.4, 0) both round to (0, 0) and are kept once.
            const sift::WmfPoint q { int(std::lround(p.x())), int(std::lround(p.y())) };
            if (out.empty() || out.back().x != q.x || out.back().y != q.y)
                out.push_back(q);
        }
        return out;
    }

    void emitPolyline(const QPolygonF& polygon)
    {
        if (m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0 || m_opacity <= 0)
            return;
        auto pts = points(polygon);
        // A line that collapses to one point is doubled, so a two-point polyline still marks the
        // spot.
        if (pts.size() == 1)
            pts.push_back(pts[0]);
        selectPen(true);
        m_writer.polyline(pts);
    }

    void emitPolygon(const QPolygonF& polygon, bool fill)
    {
        const bool stroke = m_pen.style() != Qt::NoPen;
        // With neither fill nor stroke there is nothing to draw. A pen that is present but
        // transparent is turned into a null pen later by selectPen.
        if (!fill && !stroke)
            return;
        const auto pts = points(polygon);
        // A shape without area (an empty area series) shows nothing on screen either.
        const QRectF bounds = polygon.boundingRect();
        // Fewer than three distinct points, or a bounding box under half a pixel on either side,
        // writes nothing. A flat area series of height 0 is one example.
        if (pts.size() < 3 || bounds.width() < 0.5 || bounds.height() < 0.5)
            return;
        selectPen(stroke);
        sift::WmfBrush brush;
        // An outline-only polygon gets a null brush, so its inside stays unpainted.
        brush.null = !fill;
        brush.color = fill ? toWmf(brushColor()) : 0;
        m_writer.setBrush(brush);
        m_writer.polygon(pts);
    }

    sift::WmfWriter& m_writer;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QTransform m_transform;
    double m_opacity = 1;
    // This is the last text colour sent to the writer, compared before each text record.
    sift::WmfColor m_textColor = 0;
    bool m_haveTextColor = false;
};

WmfPaintDevice::WmfPaintDevice(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_writer(width, height, kDpi)
    , m_engine(std::make_unique<WmfPaintEngine>(m_writer))
{
}

WmfPaintDevice::~WmfPaintDevice() = default;

QPaintEngine* WmfPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int WmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        // Millimetres follow from pixels at 96 per inch: 960 pixels give 254 mm.
        return int(m_width * 25.4 / kDpi);
    case PdmHeightMM:
        return int(m_height * 25.4 / kDpi);
    case PdmNumColors:
        // The device claims full colour, and 32 bits is reported as its depth.
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // With a pixel ratio of 1, the scaled ratio is just Qt's fixed scale factor.
        return int(devicePixelRatioFScale());
    default:
        // Any other metric is reported as 0.
        return 0;
    }
}

} // namespace histogram
