#pragma once

#include <optional>
#include <vector>

namespace sift {

/// What the chart filter did.
enum class FilterOutcome {
    Unchanged, // no value lay outside the bounds
    Filtered, // values were removed
    WouldEmpty, // the bounds would remove every value; the data was left as it was
};

/// Filters a chart's sorted data by bounds given in display units with unit factor f: lo and hi
/// are the bounds divided by f and truncated to whole pixels. When lo is above the smallest value,
/// every value not greater than lo goes; then, when the largest value is above hi, every value not
/// less than hi goes. A result without values is refused (WouldEmpty, data unchanged).
FilterOutcome filterValues(std::vector<double>& sorted, double newMinimum, double newMaximum, double factor);

/// Up or down arrow of the new maximum: the shown value plus or minus step, when that stays below
/// the upper limit; nothing otherwise.
std::optional<double> stepNewMaximum(double shown, double step, double upperLimit, bool up);

/// Up or down arrow of the new minimum: the shown value plus or minus step, when that stays above
/// the lower limit; nothing otherwise.
std::optional<double> stepNewMinimum(double shown, double step, double lowerLimit, bool up);

} // namespace sift
