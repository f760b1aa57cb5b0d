#pragma once

#include "output/measure_columns.h"
#include "stats/sieve_table.h"
#include "stats/size_distribution.h"

#include <optional>
#include <string>
#include <vector>

namespace sift {

/// What one analysis report ("Протокол анализа") shows, computed once: the PDF page and the journal
/// of analyses read the same figures. Sizes are in millimetres, apertures in micrometres.
struct AnalysisReport {
    // Who, what, when: filled by the caller.
    std::string sample;
    std::string operatorName;
    std::string dateTime; ///< local time as "2026-12-13 23:59"
    std::string picturePath; ///< empty when the report has no picture
    std::string resultsPath; ///< the results file or measures CSV, empty when the data came from a window
    std::string analysis; ///< e.g. "Ситоскопия муки"; empty when unknown
    std::string parameters; ///< the analysis's parameters as one line of text; empty when unknown
    int dpi = 600;
    bool dpiAssumed = false; ///< true when no resolution was given and 600 was taken

    // Figures: filled by makeAnalysisReport.
    std::size_t particles = 0;
    /// x10, x50, x90, span of the equivalent circle diameter by volume (Q3, each particle weighing
    /// its diameter cubed): the figures of "siftlab-cli psd --quantity ecd --weight volume --mm DPI".
    double x10 = 0, x50 = 0, x90 = 0, span = 0;
    std::optional<LognormalFit> lognormal; ///< of the same Q3 curve, median in mm
    std::vector<SizeClass> q3Classes; ///< the Q3 curve in 20 logarithmic classes, mm
    std::string sieveWidth; ///< "feret_min" or "width": the column the sieve table read
    std::vector<SievePassing> sieves;
    std::vector<double> lengths; ///< every particle's length in mm, for the length histogram
};

/// Fills the figures of report from measured columns in pixels (a results file or a measures CSV)
/// at report.dpi, with the sieve table over apertures (um). The equivalent circle diameter comes
/// from the "ecd" column, else from "area"; the sieve width from "feret_min" with "feret_max",
/// else from "width" with "length". Throws SizeDistributionError (a Russian message) for fewer than
/// two particles or sizes that allow no fit, std::runtime_error when a needed column is missing.
void makeAnalysisReport(AnalysisReport& report, const MeasureColumns& columns, const std::vector<double>& apertures);

/// A number as the report prints it: fixed with decimals places and a decimal comma ("0,263").
std::string reportNumber(double value, int decimals);

} // namespace sift
