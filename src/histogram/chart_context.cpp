/*
 * Stores the chart units and resolution, and reads the decimal separator from the system locale,
 * falling back to '.'.
 */
#include "chart_context.h"

#include <QLocale>

namespace histogram {

ChartContext::ChartContext(QObject* parent)
    : QObject(parent)
{
}

void ChartContext::setUnits(bool pixels, int dpi)
{
    m_pixelUnits = pixels;
    m_resolution = dpi;
}

char ChartContext::decimalSeparator() const
{
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

} // namespace histogram
