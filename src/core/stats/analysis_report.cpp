/*
 * Turns measured pixel columns into the report's figures. Equivalent circle diameters become a
 * volume-weighted size distribution, and its quantiles, fit and classes are copied into the
 * report. The width and length columns become a sieve table. reportNumber formats those figures
 * for printing.
 */
#include "stats/analysis_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace sift {

void makeAnalysisReport(AnalysisReport& report, const MeasureColumns& columns, const std::vector<double>& apertures)
{
    // Millimetres per pixel: at 600 dpi, 25.4 / 600 ≈ 0.04233 mm.
    const double mm = 25.4 / report.dpi;
    std::vector<double> ecd;
    if (const auto* given = columns.find("ecd")) {
        ecd = *given;
    } else if (const auto* area = columns.find("area")) {
        // ecd = sqrt(4A/π) is the diameter of a circle of area A, and negative areas count as 0.
        // An area of 100 px gives about 11.28 px, 0.478 mm at 600 dpi.
        for (const double a : *area)
            ecd.push_back(std::sqrt(4 * std::max(0.0, a) / std::numbers::pi));
    } else {
        throw std::runtime_error("нет столбца площади или ecd для размеров частиц");
    }
    std::vector<double> weights;
    // Each diameter is converted to mm first, so each weight is the diameter in mm cubed (Q3, by
    // volume).
    for (double& d : ecd) {
        d *= mm;
        weights.push_back(d * d * d);
    }
    const SizeDistribution q3 = sizeDistribution(ecd, weights, SizeClassing {});
    if (!q3.lognormal)
        throw SizeDistributionError(
            "Распределение не удаётся подобрать: нужны хотя бы два разных размера больше нуля.");
    report.particles = q3.n;
    report.x10 = q3.x10;
    report.x50 = q3.x50;
    report.x90 = q3.x90;
    report.span = q3.span;
    report.lognormal = q3.lognormal;
    report.q3Classes = q3.classes;

    // The Feret pair is used only when both of its columns exist; otherwise width goes with
    // length.
    report.sieveWidth = columns.find("feret_min") && columns.find("feret_max") ? "feret_min" : "width";
    const auto* widths = columns.find(report.sieveWidth);
    const auto* lengths = columns.find(report.sieveWidth == "feret_min" ? "feret_max" : "length");
    if (!widths || !lengths)
        throw std::runtime_error("нет столбцов ширины и длины для ситового анализа");
    std::vector<double> w(*widths), l(*lengths);
    // Apertures are in micrometres, so widths and lengths go from pixels to µm (mm per pixel times
    // 1000).
    for (double& v : w)
        v *= mm * 1000;
    for (double& v : l)
        v *= mm * 1000;
    report.sieves = sieveTable(w, l, apertures);

    report.lengths.clear();
    // The length histogram reads the "length" column whichever pair the sieve table used; without
    // that column, lengths stays empty.
    if (const auto* length = columns.find("length"))
        for (const double v : *length)
            report.lengths.push_back(v * mm);
}

std::string reportNumber(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    // A negative value that rounds to zero: -0.0004 at 3 decimals prints "-0.000". Its characters
    // after the sign are only zeros and points, so the sign is dropped.
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1); // -0,000 reads as 0,000

    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

} // namespace sift
