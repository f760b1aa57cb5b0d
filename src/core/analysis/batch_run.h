#pragma once

// Batch analysis of a list of files: every particle of every file in one table, numbered across
// the files in file order and, within a file, in the order the particles are found.

#include "analysis/auto_threshold.h"
#include "analysis/file_batch.h"
#include "analysis/particle_measure.h"
#include "base/param_field.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sift {

enum class BatchKind {
    Flour, ///< 1-bit BMP files, the particle engine with a black background
    Grain, ///< colour files (BMP, JPEG; 4, 8, 24 bits), one recognition level
    Groats, ///< colour files, a recognition and an inner level: a sixth column, the light area
};

/// Parameters of a batch. Flour reads only filter; grain and groats read the rest, groats also inner.
struct BatchParams {
    static constexpr int kMinLevel = 0;
    static constexpr int kMaxLevel = 255;
    static constexpr int kDefaultLevel = 45;
    static constexpr int kMaxInner = 255;
    static constexpr int kDefaultInner = 70;
    static constexpr int kMinFilter = 0;
    static constexpr int kMaxFlourFilter = 100;
    static constexpr int kMaxFilter = 1000; ///< grain and groats
    static constexpr int kDefaultFlourFilter = 10;
    static constexpr int kDefaultFilter = 20; ///< grain and groats
    static constexpr int kMinLight = 1;
    static constexpr int kMaxLight = 100;
    static constexpr int kMinSmoothPasses = 1;
    static constexpr int kMaxSmoothPasses = 10;

    BatchKind kind = BatchKind::Flour;
    /// Perimeter filter F: a particle is measured only when its contour has at least F points.
    int filter = kDefaultFlourFilter;
    /// Recognition level: a pixel with (B + G + R) div 3 above it belongs to a particle.
    int level = kDefaultLevel;
    /// Inner level (groats): a particle pixel above it is light; more than level.
    int inner = kDefaultInner;
    /// Each picture's brightness stretched first ("Автоконтраст").
    bool autoContrast = true;
    /// Each picture brightened with strength light ("Освещённость", L 1..100).
    bool brighten = false;
    int light = kMinLight;
    /// Each picture smoothed smoothPasses times ("Сглаживание", S 1..10).
    bool smooth = false;
    int smoothPasses = kMinSmoothPasses;
    /// Touching particles separated (separateTouching) before each picture is analysed, after the
    /// auto contrast, brightening and smoothing.
    bool separate = false;
    /// Grain and groats: each picture's level chosen by the method from the histogram of its brightness
    /// after the point steps, m = (B' + G' + R') div 3 of the columns the map reads (level = the split t;
    /// groats' inner level raised to t + 1 when not above it); none: level for every picture.
    std::optional<AutoThresholdMethod> autoMethod {};

    bool operator==(const BatchParams&) const = default;

    /// The number triples of the flour batch window: E2, UD2, TB2.
    static constexpr std::array<ParamField<BatchParams>, 1> flourFields()
    {
        return { {
            { "filter", "2", kMinFilter, kMaxFlourFilter, kDefaultFlourFilter, 3, 10, &BatchParams::filter },
        } };
    }
    /// The number triples of the grain batch window: the level (up-down from 1) and the filter.
    static constexpr std::array<ParamField<BatchParams>, 2> grainFields()
    {
        return { {
            { "level", "1", kMinLevel, kMaxLevel, kDefaultLevel, 3, 10, &BatchParams::level, 1 },
            { "filter", "2", kMinFilter, kMaxFilter, kDefaultFilter, 3, 10, &BatchParams::filter },
        } };
    }
    /// The groats batch window: as grain, and the inner level, whose minimum follows the level + 1.
    static constexpr std::array<ParamField<BatchParams>, 3> groatsFields()
    {
        return { {
            { "level", "1", kMinLevel, kMaxLevel, kDefaultLevel, 3, 10, &BatchParams::level, 1 },
            { "filter", "2", kMinFilter, kMaxFilter, kDefaultFilter, 3, 10, &BatchParams::filter },
            { "inner", "3", kMinLevel, kMaxInner, kDefaultInner, 3, 10, &BatchParams::inner, kMinLevel, 0, 1 },
        } };
    }
    /// The two edit and up-down pairs (no trackbar) enabled by the check boxes of grain and groats:
    /// E4/UD4 the brightening strength, E5/UD5 the smoothing passes.
    static constexpr std::array<ParamField<BatchParams>, 2> checkedFields()
    {
        return { {
            { "light", "4", kMinLight, kMaxLight, kMinLight, 3, 10, &BatchParams::light },
            { "smoothPasses", "5", kMinSmoothPasses, kMaxSmoothPasses, kMinSmoothPasses, 2, 1,
                &BatchParams::smoothPasses },
        } };
    }
};

/// The parameters a kind's window starts from and its defaults button sets: filter 10 for flour, 20
/// for grain and groats; level 45, inner 70, auto contrast on, brightening and smoothing off (L, S 1).
BatchParams defaultBatchParams(BatchKind kind);

/// The table of a batch: one row per measured particle, numbered 1, 2, … across the files (the label
/// positions are not kept: a batch draws nothing). Groats rows have the light area. The text of the
/// table is particleResultsTable(rows, { .lightColumn = kind == Groats }) (output/particle_table.h),
/// which gives the reset table when there are no rows.
struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Done;
    ParticleRows rows; ///< empty after a stop
    std::string error; ///< Failed: the message of the file that ended the run
    /// With autoMethod: one entry per analysed colour file, in file order (files skipped for their
    /// depth have none).
    std::vector<BatchFileLevel> levels;
};

/// The largest memory (bytes) one worker may need for these files (estimatedWorkingBytes).
std::size_t batchWorkingBytes(const std::vector<std::string>& files);

/// Runs the batch over files in order on up to `workers` threads (the rows are the same whatever the
/// number). Flour: a file that is not a 1-bit BMP adds no row. Grain, groats: a file of another depth
/// than 4, 8 or 24 bits adds no row; each picture is preprocessed (auto contrast, brightening,
/// smoothing, as params ask) and analysed by the batch variant of the engine (colourBatchRows). A file
/// that cannot be read ends the run (Failed) keeping the rows before it; the token set: Cancelled, no
/// rows. progress goes 0..100 over the list and moves within each file also with several workers
/// (then reported from the calling thread); counter, when given, is told on the calling thread the
/// number (from 1) of the file the run is at and the number of files, before that file's rows;
/// describer, when given, the picture size of each accepted file (FilesProgress::File::describe).
BatchResult runBatch(const std::vector<std::string>& files, const BatchParams& params, int workers,
    const StopToken& token, Progress& progress, const FileCounter& counter = {}, const FileDescriber& describer = {});

/// The grain or groats batch on one 24-bit picture, preprocessed first (auto contrast, brightening,
/// smoothing as params ask; the picture itself is changed only when it is smoothed, the other two
/// steps reach the map through a table of channel values). Each preprocessing step is followed by a
/// poll (step(0)). The map: (B + G + R) div 3 of columns 0 .. W - 2
/// above the level gives 1 (groats: above the inner level 2, light); a light background is not
/// considered. The engine then runs with the rules of a brightness map (grain: start and trace on
/// cells 1; groats: start on 1, trace on any object cell, so light cells never start a particle) and
/// the frame lines x = 1, x = W - 2, y = 1, y = H - 2; the contour cells are cleared, and when N >= F
/// the object cells are taken and counted: grain every one inside the contour (holes stay out), groats
/// the runs from every point but the last going right, then left over the object cells (the dark ones
/// counted apart). A groats trace also ends when a (pixel, last code) pair repeats, so a loop of
/// light pixels that avoids the start cannot keep it going for ever. A particle off the frame with
/// N >= F and N >= 2 is measured at once: the chord is the first pair (a ascending, then b) at the
/// largest box diagonal (|dx| + 1)^2 + (|dy| + 1)^2 over 0 <= a < b <= N - 1, length round(sqrt(D));
/// width round(sqrt(H1) + sqrt(H2)) with H1 over P_(a+1) .. P_(b-2), H2 over P_b .. P_(N-2) and
/// P_0 .. P_(a-2); area = fill + N - 1; perimeter by steps and turns; groats' light area = area - dark
/// fill. Rows are numbered 1, 2, … in the picture. progress runs 0 .. H: step(sy) after every particle
/// is the poll point; nothing when stopped.
/// With params.autoMethod the level (and inner) are chosen first as BatchParams says; chosenLevel, when
/// given, receives the level, or none when the histogram gave none (then no rows).
std::optional<ParticleRows> colourBatchRows(
    Picture& picture, const BatchParams& params, Progress& progress, std::optional<int>* chosenLevel = nullptr);

} // namespace sift
