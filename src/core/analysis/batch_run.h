#pragma once

// Batch analysis of a list of files: every particle of every file in one table, numbered across
// the files in file order and, within a file, in the order the particles are found.

#include "analysis/file_batch.h"

#include <string>
#include <vector>

namespace sift {

enum class BatchKind {
    Flour, ///< 1-bit BMP files, the particle engine with a black background
};

struct BatchParams {
    BatchKind kind = BatchKind::Flour;
    int filter = 10; ///< perimeter filter F (flour 0..100)
};

/// The table of a batch: rows of "№", "Длина", "Ширина", "Площадь", "Периметр" as decimal text.
struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Done;
    std::vector<std::vector<std::string>> rows; ///< numbered 1, 2, … across files; empty after a stop
    std::string error; ///< Failed: the message of the file that ended the run
};

/// The largest memory (bytes) one worker may need for these files (estimatedWorkingBytes).
std::size_t batchWorkingBytes(const std::vector<std::string>& files);

/// Runs the batch over files in order on up to `workers` threads (the rows are the same whatever the
/// number). Flour: a file that is not a 1-bit BMP adds no row. A file that cannot be read ends the run
/// (Failed) keeping the rows before it; the token set: Cancelled, no rows. progress goes 0..100 over
/// the list (with one worker each file's engine progress maps onto its share).
BatchResult runBatch(const std::vector<std::string>& files, const BatchParams& params, int workers,
    const StopToken& token, Progress& progress);

} // namespace sift
