#pragma once

#include <QBrush>
#include <QFont>
#include <QGraphicsWidget>
#include <QList>
#include <QMargins>
#include <QPen>
#include <QStringList>

class QAbstractSeries;
class QChart;

namespace histogram {

/// The legend of a chart window, drawn under the plot. Unlike the chart's own legend, which cuts
/// names short ("Гист…") when the window is small, it never shortens a name: of the font sizes 8
/// down to 6 points and the column counts whose columns hold every word, it takes the layout of
/// least height, wrapping a name at its blanks onto further lines where it must. The chart's
/// bottom margin grows by its height, so the plot moves up rather than under it.
class ChartLegend : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit ChartLegend(QChart* chart);

    /// Lists these series, in this order, with their names, pens and brushes, and lays them out.
    void setSeries(const QList<QAbstractSeries*>& series);
    /// Shows or hides the legend (and gives the plot its room back).
    void setShown(bool shown);

    /// One entry as laid out: its name, the lines it is drawn in and where.
    struct Entry {
        QString name;
        QStringList lines;
        QRectF textRect; // the room the lines are drawn in
        QPen pen;
        QBrush brush;
        bool bar = false;
    };
    const QList<Entry>& entries() const { return m_entries; }
    const QFont& textFont() const { return m_font; }
    int columns() const { return m_columns; }

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void layOut();

    QChart* m_chart;
    QMargins m_chartMargins; // the chart's margins without the legend
    QList<Entry> m_entries;
    QFont m_font;
    int m_columns = 1;
    bool m_layingOut = false;
};

} // namespace histogram
