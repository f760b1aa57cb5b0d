// Drawing of a chart window: the twelve series, the axes and the hit test of a click.
#include "chart_window.h"

#include "chart_context.h"
#include "widgets/messages.h"

#include "stats/chart_kind.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>

#include "chart_legend.h"
#include "chart_view.h"
#include "widgets/up_down.h"

#include <algorithm>
#include <cmath>

namespace histogram {

namespace {

// Colour of the grid lines and the data bars.
const QColor kSilver(192, 192, 192);
const QColor kPolygonColour(72, 72, 72); // 4737096
const QColor kModeColour(0, 128, 192); // 12615680
const QColor kTeal(0, 128, 128);

// A named line series with its legend title and pen; the caller adds it to the chart.
QLineSeries* lineSeries(const char* name, const QString& title, const QPen& pen)
{
    auto* s = new QLineSeries;
    s->setObjectName(name);
    s->setName(title);
    s->setPen(pen);
    return s;
}

// The area series gets only an upper series, so it is filled down to y = 0; fillSet writes each
// bar's outline into it.
QAreaSeries* barSeries(const char* name, const QString& title, const QColor& colour)
{
    auto* upper = new QLineSeries;
    auto* s = new QAreaSeries(upper);
    s->setObjectName(name);
    s->setName(title);
    s->setBrush(colour);
    s->setPen(QPen(Qt::black, 1));
    return s;
}

// Markers are 4 px; without outline they are filled in the pen's colour, with it they keep the
// series' own brush.
void markerLook(QLineSeries* s, bool outline)
{
    s->setPointsVisible(true);
    s->setMarkerSize(4);
    if (!outline)
        s->setBrush(s->pen().color());
}

} // namespace

// Sets up the chart once per window: its look, the thirteen series in legend order, the left axis
// and both bottom axes, then a first rebuildAxes on the empty model.
void ChartWindow::createSeries()
{
    Chart1->setBackgroundBrush(Qt::white);
    Chart1->setDropShadowEnabled(false);
    Chart1->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont("Arial", 11, QFont::Bold);
    Chart1->setTitleFont(titleFont);
    Chart1->setTitleBrush(Qt::black);
    // The chart's own legend cuts long names short in a small window: ChartLegend draws the
    // legend instead.
    Chart1->legend()->setVisible(false);
    m_legend = new ChartLegend(Chart1);

    dataBars = barSeries("Series1", "Гистограмма распределения", kSilver);
    dataPolygon = lineSeries("Series3", "График распределения", QPen(kPolygonColour, 2));
    // Polygons show hollow markers, normal curves filled ones.
    markerLook(dataPolygon, true);
    dataNormal = lineSeries("Series2", "Нормальное распределение", QPen(Qt::red, 1));
    markerLook(dataNormal, false);
    dataMedian = lineSeries("Series4", "Медиана (срединное значение)", QPen(kTeal, 1, Qt::DashDotDotLine));
    dataMean = lineSeries("Series5", "Среднее значение", QPen(Qt::red, 1, Qt::DotLine));
    dataMode = lineSeries("Series6", "Мода (наиболее частое значение)", QPen(kModeColour, 1, Qt::DashDotLine));
    comparisonBars = barSeries("Series7", "Гистограмма распределения (сравнение)", Qt::gray);
    comparisonPolygon = lineSeries("Series8", "График распределения (сравнение)", QPen(kPolygonColour, 2));
    markerLook(comparisonPolygon, true);
    comparisonNormal = lineSeries("Series9", "Нормальное распределение (сравнение)", QPen(Qt::red, 1));
    markerLook(comparisonNormal, false);
    // The comparison's lines are named as such, or the legend would list two of each.
    comparisonMedian
        = lineSeries("Series10", "Медиана (срединное значение) (сравнение)", QPen(kTeal, 1, Qt::DashDotDotLine));
    comparisonMean = lineSeries("Series11", "Среднее значение (сравнение)", QPen(Qt::red, 1, Qt::DotLine));
    comparisonMode
        = lineSeries("Series12", "Мода (наиболее частое значение) (сравнение)", QPen(kModeColour, 1, Qt::DashDotLine));
    // Marks is drawn with no pen: only its point labels, the value of each data bar, can appear.
    Marks = lineSeries("Marks", QString(), QPen(Qt::NoPen));
    Marks->setPointLabelsFormat("@yPoint");
    Marks->setPointLabelsClipping(false);
    Marks->setPointLabelsVisible(false);

    // This order becomes the order of Chart1->series(), and so of the entries updateLegend lists.
    const QList<QAbstractSeries*> all = { dataBars, dataPolygon, dataNormal, dataMedian, dataMean, dataMode,
        comparisonBars, comparisonPolygon, comparisonNormal, comparisonMedian, comparisonMean, comparisonMode, Marks };
    for (QAbstractSeries* s : all)
        Chart1->addSeries(s);
    // Marks has an empty name and is never listed; its marker in the hidden chart legend is hidden
    // too.
    for (QLegendMarker* m : Chart1->legend()->markers(Marks))
        m->setVisible(false);

    m_leftAxis = new QValueAxis;
    m_leftAxis->setTitleText(sift::kFrequencyAxisTitle);
    m_leftAxis->setLabelFormat("%g");
    m_leftAxis->setTickType(QValueAxis::TicksDynamic);
    // Ticks are counted from 0, so zero falls on a tick even when the axis starts below it.
    m_leftAxis->setTickAnchor(0);
    m_valueAxis = new QValueAxis;
    m_valueAxis->setLabelFormat("%g");
    m_categoryAxis = new QCategoryAxis;
    // Each label stands at the x it is appended with, the left edge of its bar.
    m_categoryAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_categoryAxis->setTruncateLabels(false);
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*> { m_leftAxis, m_valueAxis, m_categoryAxis }) {
        axis->setLineVisible(false);
        axis->setGridLinePen(QPen(kSilver, 1, Qt::SolidLine));
        Chart1->addAxis(axis, axis == m_leftAxis ? Qt::AlignLeft : Qt::AlignBottom);
        // Every series is attached to all three axes, so hiding one bottom axis never leaves a
        // series without an x axis.
        for (QAbstractSeries* s : all)
            s->attachAxis(axis);
    }
    rebuildAxes();
    // A narrower plot needs sparser labels.
    connect(Chart1, &QChart::plotAreaChanged, this, [this] {
        const int every = labelSpacing();
        if (every != m_labelEvery) {
            m_labelEvery = every;
            fillCategories();
        }
    });
}

// Builds the whole model from the current settings and pushes it into the series.
void ChartWindow::draw(double step)
{
    sift::ChartSettings s;
    s.step = step;
    s.factor = unitFactor();
    s.pixelUnits = m_context.pixelUnits();
    s.decimals = m_decimals;
    s.histogram = m_histogram;
    s.polygon = m_polygon;
    s.normal = m_normal;
    s.autoAxis = m_autoAxis;
    s.decimalSeparator = m_context.decimalSeparator();
    m_model = sift::buildChart(m_data, m_comparison, s);
    // A message from buildChart is shown, but the returned model is drawn all the same.
    if (!m_model.error.empty())
        widgets::Messages::info(this, windowTitle(), QString::fromStdString(m_model.error));
    EN->setText(QString::number(m_model.intervals));
    EH->setText(QString::fromStdString(m_model.stepText));

    // Bar width in display units: a step of 2 at factor 0.5 gives 1; comparison bars get half of
    // it.
    const double width = m_model.step * s.factor;
    fillSet(m_model.data, dataBars, dataPolygon, dataNormal, dataMedian, dataMean, dataMode, width);
    fillSet(m_model.comparison, comparisonBars, comparisonPolygon, comparisonNormal, comparisonMedian, comparisonMean,
        comparisonMode, width / 2);
    QList<QPointF> marks;
    // One mark per data bar except the last, at the bar's centre and height: a bar at x 10, width
    // 2, height 7 gives the mark (11, 7).
    for (std::size_t i = 0; i + 1 < m_model.data.bars.size(); ++i)
        marks.append({ m_model.data.bars[i].x + width / 2, m_model.data.bars[i].height });
    Marks->replace(marks);
    // Axes follow the series so their range covers the new points; the legend comes last, as it
    // reads which series hold points.
    rebuildAxes();
    updateLegend();
    Chart1->update();
}

void ChartWindow::fillSet(const sift::ChartSeriesSet& set, QAreaSeries* bars, QLineSeries* polygon, QLineSeries* normal,
    QLineSeries* median, QLineSeries* mean, QLineSeries* mode, double barWidth)
{
    // Each bar adds four points, baseline, top, top, baseline, so the bars form one outline along
    // y = 0: a bar at 10, height 7, width 2 adds (10,0), (10,7), (12,7), (12,0).
    QList<QPointF> outline;
    for (const sift::ChartBar& b : set.bars)
        outline << QPointF(b.x, 0) << QPointF(b.x, b.height) << QPointF(b.x + barWidth, b.height)
                << QPointF(b.x + barWidth, 0);
    bars->upperSeries()->replace(outline);
    // An area series without points would still draw a stray edge.
    bars->setVisible(!outline.isEmpty());
    QList<QPointF> points;
    for (const sift::ChartPoint& p : set.polygon)
        points << QPointF(p.x, p.y);
    polygon->replace(points);
    points.clear();
    for (const sift::ChartPoint& p : set.normal)
        points << QPointF(p.x, p.y);
    normal->replace(points);
    // Without bars the median, mean and mode lines are cleared rather than left where they were.
    const bool any = !set.bars.empty();
    auto line = [any](QLineSeries* s, const sift::ChartLine& l) {
        // Each line stands vertically at its x, from 0 to its top.
        if (any)
            s->replace({ QPointF(l.x, 0), QPointF(l.x, l.top) });
        else
            s->clear();
    };
    line(median, set.median);
    line(mean, set.mean);
    line(mode, set.mode);
}

void ChartWindow::setBottomAxisTitle(const QString& title)
{
    m_bottomTitle = title;
    // The title is kept even before an axis is chosen; rebuildAxes gives it to whichever bottom
    // axis it shows.
    if (m_bottomAxis)
        m_bottomAxis->setTitleText(title);
}

QString ChartWindow::bottomAxisTitle() const
{
    return m_bottomTitle;
}

void ChartWindow::rebuildAxes()
{
    // X range: everything drawn, with a little room on both sides.
    double lo = INFINITY;
    double hi = -INFINITY;
    const double width = m_model.step * unitFactor();
    auto take = [&](double x) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    for (const sift::ChartSeriesSet* set : { &m_model.data, &m_model.comparison }) {
        // Comparison points count only when comparison data were loaded.
        if (set == &m_model.comparison && !m_model.hasComparison)
            continue;
        for (const auto& b : set->bars) {
            take(b.x);
            take(b.x + width);
        }
        for (const auto& p : set->polygon)
            take(p.x);
        for (const auto& p : set->normal)
            take(p.x);
        // The lines' x values count only when their set has bars, matching fillSet, which clears
        // the lines otherwise.
        if (!set->bars.empty())
            for (double x : { set->median.x, set->mean.x, set->mode.x })
                take(x);
    }
    // Nothing drawn leaves lo at +infinity, and a single x gives lo equal to hi; both fall back to
    // 0 to 1.
    if (!(lo < hi)) {
        lo = 0;
        hi = 1;
    }
    // 2 % of the span on each side: 10 to 60 becomes 9 to 61.
    const double pad = (hi - lo) * 0.02;
    lo -= pad;
    hi += pad;

    // Both bottom axes stay attached; only one is shown. Axes are never swapped, as a removed axis
    // would linger in the scene.
    const bool automatic = m_autoAxis || m_model.data.bars.empty();
    m_valueAxis->setRange(lo, hi);
    m_categoryAxis->setRange(lo, hi);
    // Spacing is computed before the categories are refilled, as fillCategories reads
    // m_labelEvery.
    m_labelEvery = labelSpacing();
    fillCategories();
    m_valueAxis->setVisible(automatic);
    m_categoryAxis->setVisible(!automatic);
    m_bottomAxis = automatic ? static_cast<QAbstractAxis*>(m_valueAxis) : m_categoryAxis;
    // The title moves to the visible axis on every rebuild, so exactly one bottom axis carries it.
    m_valueAxis->setTitleText(automatic ? m_bottomTitle : QString());
    m_categoryAxis->setTitleText(automatic ? QString() : m_bottomTitle);

    // Y: 0 … the largest value spans the axis from 5 % of the plot height to the end position.
    const double ymax = m_model.ymax > 0 ? m_model.ymax : 1;
    const double span = (m_leftAxisEnd - 5) / 100.0;
    // With end 99 and ymax 47 the range is -0.5 to 49.5: zero lies 1 % above the plot's bottom and
    // 47 at 95 % of its height; with end 100 zero sits on the bottom.
    m_leftAxis->setRange(-ymax * (1.0 - m_leftAxisEnd / 100.0) / span, ymax + ymax * 0.05 / span);
    // Ticks at whole percents: 1, 2 or 5 times a power of ten, about eight of them.
    double interval = 1;
    // Steps go 1, 2, 5, 10, 20, 50…, as after a 2 the factor is 2.5; for ymax 47, 47/2 > 10 but
    // 47/5 = 9.4, so ticks fall every 5; up to 10 the interval stays 1.
    while (ymax / interval > 10)
        interval *= (QString::number(interval).startsWith('2') ? 2.5 : 2);
    m_leftAxis->setTickInterval(interval);
}

void ChartWindow::updateLegend()
{
    // Only what is drawn: series without points (the polygon while it is off, the comparison
    // without comparison data) have no entry.
    auto drawn = [this](QAbstractSeries* s) {
        // An area series counts only when fillSet left it visible with outline points.
        if (auto* area = qobject_cast<QAreaSeries*>(s))
            return area->isVisible() && area->upperSeries()->count() > 0;
        auto* line = qobject_cast<QLineSeries*>(s);
        // Marks never counts, however many points it has.
        return line && line != Marks && line->isVisible() && line->count() > 0;
    };
    QList<QAbstractSeries*> listed;
    for (QAbstractSeries* s : Chart1->series()) {
        // Markers of the hidden chart legend follow the same rule.
        for (QLegendMarker* m : Chart1->legend()->markers(s))
            m->setVisible(drawn(s));
        if (drawn(s))
            listed << s;
    }
    // ChartLegend receives the drawn series in chart order.
    m_legend->setSeries(listed);
}

int ChartWindow::labelSpacing() const
{
    const auto& bars = m_model.data.bars;
    // Without data bars there are no category labels to space.
    if (bars.empty())
        return 1;
    const QFontMetrics metrics(m_categoryAxis->labelsFont());
    int widest = 0;
    for (const auto& b : bars)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(b.label)));
    double plot = Chart1->plotArea().width();
    // Before the first layout the plot area may be nearly empty; the view width minus 120, at
    // least 100, is used instead.
    if (plot < 50)
        plot = std::max(100, ChartView->width() - 120);
    const double perBar = plot / double(bars.size());
    // The widest label plus 10 px must fit in each labelled slot: widest 30 px, plot 400 px and 25
    // bars give 16 px a bar and a label on every ceil(40/16) = 3rd bar.
    return std::max(1, int(std::ceil((widest + 10) / perBar)));
}

void ChartWindow::fillCategories()
{
    // Removing by label clears every category the last fill made.
    for (const QString& label : m_categoryAxis->categoriesLabels())
        m_categoryAxis->remove(label);
    // The start moves only once the old categories are gone: the axis keeps a start beyond its
    // first category, and every label below the old start (all of them after a change to
    // millimetres) would be refused.
    m_categoryAxis->setStartValue(m_categoryAxis->min());
    // With the automatic axis the value axis is shown, so the category axis stays empty.
    if (m_autoAxis)
        return;
    const auto& bars = m_model.data.bars;
    QStringList used;
    double last = m_categoryAxis->startValue();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // The first bar and the closing bar always carry their label.
        if (i % std::size_t(m_labelEvery) != 0 && i + 1 != bars.size())
            continue;
        // A multiple too close to the closing bar is dropped so its label does not crowd the last
        // one.
        if (i + 1 != bars.size() && i + std::size_t(m_labelEvery) >= bars.size() && m_labelEvery > 1 && i != 0)
            continue;
        // Category ends must rise: a bar at or left of the previous label, or of the axis start,
        // gets none.
        if (!(bars[i].x > last))
            continue;
        // Category labels must differ: equal texts get invisible zero-width spaces.
        QString label = QString::fromStdString(bars[i].label);
        // Two bars both labelled "1.5" give "1.5" and "1.5" followed by one zero-width space.
        while (used.contains(label))
            label += QChar(0x200B);
        used << label;
        m_categoryAxis->append(label, bars[i].x);
        last = bars[i].x;
    }
}

bool ChartWindow::seriesAt(const QPoint& viewPosition) const
{
    // The click is mapped from view to scene to chart coordinates, the frame mapToPosition also
    // uses.
    const QPointF at = Chart1->mapFromScene(ChartView->mapToScene(viewPosition));
    const double width = m_model.step * unitFactor();
    // Both sets map through dataBars' axes, which every series shares.
    auto pos = [this](double x, double y) { return Chart1->mapToPosition(QPointF(x, y), dataBars); };
    for (const sift::ChartSeriesSet* set : { &m_model.data, &m_model.comparison }) {
        // Comparison bars are half as wide, as in draw.
        const double w = set == &m_model.data ? width : width / 2;
        for (const auto& b : set->bars) {
            // Bars of zero height have no area to hit.
            if (b.height <= 0)
                continue;
            if (QRectF(pos(b.x, 0), pos(b.x + w, b.height)).normalized().contains(at))
                return true;
        }
        for (const auto* points : { &set->polygon, &set->normal })
            for (const auto& p : *points)
                if (QLineF(pos(p.x, p.y), at).length() <= 5)
                    return true;
        if (set->bars.empty())
            continue;
        for (const sift::ChartLine* l : { &set->median, &set->mean, &set->mode }) {
            const QPointF a = pos(l->x, 0);
            const QPointF b = pos(l->x, l->top);
            // A line is hit within 3 px of its x and up to 3 px beyond its ends.
            if (std::fabs(a.x() - at.x()) <= 3 && at.y() <= std::max(a.y(), b.y()) + 3
                && at.y() >= std::min(a.y(), b.y()) - 3)
                return true;
        }
    }
    return false;
}

} // namespace histogram
