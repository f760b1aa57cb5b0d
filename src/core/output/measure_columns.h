#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace sift {

/// The named columns of measured values a size analysis reads: a results file gives "length",
/// "width", "area", "perimeter"; a measures CSV (a header line naming the columns, then one line of
/// numbers per particle, e.g. of "siftlab-cli flour --measures extended") gives its own names.
struct MeasureColumns {
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;

    /// The column called name, or nullptr.
    const std::vector<double>* find(const std::string& name) const;
};

/// Reads a results file or a measures CSV (told apart by a letter as the first character that is
/// not blank). Throws std::runtime_error with a Russian message naming the file and, for a CSV, the
/// line, for a file that cannot be read or holds something else than numbers.
MeasureColumns readMeasureColumns(const std::string& path);

} // namespace sift
