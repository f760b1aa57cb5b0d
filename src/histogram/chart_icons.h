#pragma once

#include <QIcon>

namespace histogram {

/// Small pictures for the buttons of a chart window's second tool bar, drawn in code.
enum class ChartIcon { Histogram, Polygon, Normal, Labels, Legend, Markers, AutoAxis, Filter, Restore };

/// The icon of one button (16 × 16).
QIcon chartIcon(ChartIcon which);

} // namespace histogram
