#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sift {

/// One bar of a bar series: it starts at x and is one class wide.
struct ChartBar {
    double x = 0;
    double height = 0; // percent of the values
    std::string label; // empty with the automatic X axis
};

struct ChartPoint {
    double x = 0;
    double y = 0;
};

/// A vertical line from (x, 0) to (x, top).
struct ChartLine {
    double x = 0;
    double top = 0;
};

/// The six series drawn for one data set: bars (Series1 or Series7, the closing bar last),
/// polygon (Series3 or Series8), normal curve (Series2 or Series9) and the median, mean and mode
/// lines (Series4 … 6 or Series10 … 12). x values are in display units (pixels times the factor).
struct ChartSeriesSet {
    std::vector<ChartBar> bars;
    std::vector<ChartPoint> polygon;
    std::vector<ChartPoint> normal;
    ChartLine median;
    ChartLine mean;
    ChartLine mode;
};

/// How a chart is drawn.
struct ChartSettings {
    double step = 1; // class step h in pixels, a whole number >= 1
    double factor = 1; // unit factor f
    bool pixelUnits = true;
    int decimals = 2; // K, decimals of millimetre values
    bool histogram = true; // bars show frequencies (else height 0)
    bool polygon = false;
    bool normal = false;
    bool autoAxis = false; // bars carry no labels
    char decimalSeparator = '.';
};

/// Everything a chart window shows after a build.
struct ChartModel {
    ChartSeriesSet data;
    bool hasComparison = false;
    ChartSeriesSet comparison;
    /// Values per class of the chart data, in class order (the closing bar has none).
    std::vector<std::int64_t> classCounts;
    /// Class step used, in pixels (the settings' step unless it had to be raised).
    double step = 1;
    /// Number of intervals N = (range / h) truncated.
    long intervals = 0;
    /// Text of the step field: "10 пкс" or "0.42 мм".
    std::string stepText;
    /// Largest y value of all series.
    double ymax = 0;
    /// Why no classes could be built (the model is empty then); empty on success.
    std::string error;
};

/// Divisor of the range for n values: 8 up to 100, 12 up to 500, 16 up to 1000, else 22.
int classDivisor(std::size_t n);

/// Class step of a build from scratch: (range / divisor) truncated, at least 1. sorted ascending.
double chooseClassStep(const std::vector<double>& sorted);

/// Largest step the step control allows: half the largest value, truncated, at least 1.
double classStepMaximum(const std::vector<double>& sorted);

/// Median of sorted values (mean of the two middle ones for an even count); 0 when empty.
double medianOf(const std::vector<double>& sorted);

/// Arithmetic mean; 0 when empty.
double meanOf(const std::vector<double>& values);

/// Standard deviation with divisor n − 1 (NaN for fewer than two values).
double sampleDeviationOf(const std::vector<double>& values, double mean);

/// Builds every series of a chart from its data and comparison data (both ascending). Empty
/// data gives an empty model. A step that would make more than 100 000 classes is raised.
/// Refused, with an empty model and the reason in error: values whose range is not a finite
/// number, and a step smaller than the spacing of doubles at the largest boundary (adding it
/// would not move a class boundary, so the classes could not be told apart).
ChartModel buildChart(
    const std::vector<double>& data, const std::vector<double>& comparison, const ChartSettings& settings);

} // namespace sift
