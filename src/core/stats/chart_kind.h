#pragma once

#include <string>

namespace sift {

/// The fixed texts and data of one of the five charts of the histogram program.
struct ChartKind {
    int number; // 1 … 5
    int list; // value list index: 0 length, 1 width, 2 area, 3 perimeter, 4 light area
    bool area; // charts 4 and 5 convert with the square of the linear factor
    const char* caption; // window caption
    const char* title; // chart title line
    const char* axisAfterLoad; // bottom axis title set by a load
    const char* axisPixels; // bottom axis title chosen with the unit selector, pixels
    const char* axisMillimetres; // the same for millimetres
};

/// Number of charts the program can show.
constexpr int kChartCount = 5;

/// Left axis title of every chart.
extern const char* const kFrequencyAxisTitle;

/// The chart with the given number (1 … 5; anything else gives chart 1).
const ChartKind& chartKind(int number);

/// Unit factor of a chart: 1 in pixels, else 25.4 / resolution, squared for the area charts.
double unitFactor(int chartNumber, bool pixelUnits, int resolution);

} // namespace sift
