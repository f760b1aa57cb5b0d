/*
 * Holds the fixed texts and list indices of the five histogram charts and derives each chart's
 * pixel-to-millimetre factor.
 */
#include "stats/chart_kind.h"

namespace sift {

const char* const kFrequencyAxisTitle = "Частота, %";

namespace {

// Indexed by chart number minus one. The list field does not follow chart order: chart 3 reads
// list 3 (perimeter), chart 4 reads list 2 (area).
const ChartKind kKinds[kChartCount] = {
    { 1, 0, false, "График 1 - Распределение по длине", "Распределение по длине", "Длина частиц, пкс",
        "Длина частиц, пкс", "Длина частиц, мм" },
    { 2, 1, false, "График 2 - Распределение по ширине", "Распределение по ширине", "Ширина, пкс", "Ширина частиц, пкс",
        "Ширина частиц, мм" },
    { 3, 3, false, "График 3 - Распределение по периметру", "Распределение по периметру", "Периметр, пкс",
        "Периметр частиц, пкс", "Периметр частиц, мм" },
    { 4, 2, true, "График 4 - Распределение по площади", "Распределение по площади", "Площадь, пкс",
        "Площадь частиц, пкс", "Площадь частиц, кв.мм" },
    { 5, 4, true, "График 5 - Распределение по площади (светл.)", "Распределение по площади (светл.)",
        "Площадь (светл.) частиц, пкс", "Площадь (светл.) частиц, пкс", "Площадь (светл.) частиц, кв.мм" },
};

} // namespace

const ChartKind& chartKind(int number)
{
    // Out-of-range numbers fall back to chart 1, which keeps the index inside the array.
    if (number < 1 || number > kChartCount)
        number = 1;
    return kKinds[number - 1];
}

double unitFactor(int chartNumber, bool pixelUnits, int resolution)
{
    // A resolution of zero or below cannot convert, so values stay in pixels.
    if (pixelUnits || resolution <= 0)
        return 1.0;
    // At 600 dpi this is 0.04233 mm per pixel, squared to about 0.001792 mm² for the area charts.
    const double linear = 25.4 / resolution;
    return chartKind(chartNumber).area ? linear * linear : linear;
}

} // namespace sift
