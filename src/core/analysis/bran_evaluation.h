#pragma once

// Bran evaluation of colour flour pictures: no particles, only the share of dark pixels in a grid of
// cells, overall and per colour channel, with the picture's mean brightness and channel means.
//
// With W × H the picture, cw = (W − 1) div NX and ch = (H − 1) div NY. Cell c = j × NX + i + 1
// (column i from the left, band j from the top) covers columns i·cw … (i+1)·cw − 1 and rows
// j·ch … (j+1)·ch − 1. The scan covers rows 0 … ch·NY (the last one lies below every band and belongs
// to no cell) and columns 0 … cw·NX − 1; every scanned pixel adds to N and the channel sums, a pixel
// of a cell counts as dark overall when (B+G+R) div 3 < level, and dark in a channel when that value
// is below the channel's level (all strict). Shares are counts divided by A = (W div NX) × ch.

#include "analysis/auto_threshold.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sift {

struct BranParams {
    static constexpr int kMaxCells = 64;
    static constexpr int kDefaultLevel = 170;

    int level = kDefaultLevel; ///< overall level (mean of B, G, R)
    int blueLevel = kDefaultLevel;
    int greenLevel = kDefaultLevel;
    int redLevel = kDefaultLevel;
    int columns = 1; ///< NX, cells across
    int rows = 1; ///< NY, cells down
    /// The overall level of each picture from its brightness histogram by the method: dark is the
    /// lower class 0 .. t, level = t + 1 (the channel levels stay); none: level for every picture.
    std::optional<AutoThresholdMethod> autoMethod {};
};

/// Messages for input the evaluation refuses (shown before the run starts).
inline constexpr const char* kBranEmptyField = "Заполните все поля уровней и критериев.";
inline constexpr const char* kBranBadNumber = "Уровни и критерии задаются целыми числами от 0 до 9999.";
inline constexpr const char* kBranZeroCriterion = "Критерии X и Y должны быть не меньше 1.";
inline constexpr const char* kBranTooManyCells = "Произведение критериев X и Y не должно превышать 64.";

/// Reads one level or criterion field as typed (digits only, as the edits accept): nothing when the
/// field is empty, holds a non-digit or exceeds 9999; otherwise the number.
std::optional<int> parseBranField(const std::string& text);

/// The message refusing these parameters, or an empty string when they can run: a level below 0 or
/// above 9999 (kBranBadNumber), a criterion of 0 (kBranZeroCriterion), NX × NY > 64.
std::string branParamsError(const BranParams& params);

/// The counters of one picture.
struct BranCounts {
    int cells = 0; ///< NX × NY
    long long scanned = 0; ///< N
    long long sumRed = 0, sumGreen = 0, sumBlue = 0; ///< SR, SG, SB
    long long divisor = 0; ///< A = (W div NX) × ch
    std::array<long long, BranParams::kMaxCells> dark {}, darkRed {}, darkGreen {}, darkBlue {}; ///< k0, kR, kG, kB

    bool operator==(const BranCounts&) const = default;
};

/// One results row: the file name and the four texts (overall, red, green, blue).
struct BranRow {
    std::string file;
    std::string overall, red, green, blue;

    bool operator==(const BranRow&) const = default;
};

/// Counts one 24-bit picture (params must pass branParamsError). Nothing when the picture is too
/// small for the grid (W div NX < 3 or H div NY < 3): the file is skipped. progress gets begin(100)
/// and, after every scanned row y, round(100 × y / (ch × NY)); a false answer stops the count and
/// gives nothing as well, so callers test their stop token to tell the two apart.
std::optional<BranCounts> countBran(const Picture& picture, const BranParams& params, Progress& progress);

/// v as printf's " %6.2f" (decimals 2, width 6) or " %8.6f" (decimals 6, width 8) writes it, with
/// decimalSeparator in place of the point.
std::string branNumber(double v, int width, int decimals, char decimalSeparator);

/// The row's texts: each a mean (" %6.2f") and then one share (" %8.6f") per cell in cell order.
/// Overall mean (0.3·SR + 0.58·SG + 0.12·SB) / N.
BranRow branRow(const std::string& fileName, const BranCounts& counts, char decimalSeparator);

/// Column headers of the results table: "Файл", "1", "2", "3", "4".
inline constexpr const char* kBranHeaders[5] = { "Файл", "1", "2", "3", "4" };

} // namespace sift

#include "analysis/file_batch.h"

#include <vector>

namespace sift {

/// The evaluation of a list of files, rows in file order.
struct BranRunResult {
    BatchOutcome outcome = BatchOutcome::Done;
    std::vector<BranRow> rows; ///< empty after a stop
    std::string error; ///< the failing file's message (Failed)
    /// With autoMethod: the overall level of each file of a supported depth, in file order; a file
    /// whose histogram gives none is counted with level.
    std::vector<BatchFileLevel> levels;
};

/// Evaluates files in order on up to `workers` threads (see boundedWorkerCount); pictures of an
/// unsupported depth or too small for the grid add no row. A file that cannot be read ends the run
/// (Failed) with the rows of the files before it; token set: Cancelled and no rows. The rows are the
/// same whatever the number of workers. The row's file is the name without its folder. progress and
/// counter as for runBatch (batch_run.h): the bar moves within the files, the counter names the file
/// the run is at.
BranRunResult runBranEvaluation(const std::vector<std::string>& files, const BranParams& params, char decimalSeparator,
    int workers, const StopToken& token, Progress& progress, const FileCounter& counter = {});

} // namespace sift
