#include "analysis/batch_run.h"

#include "analysis/batch_picture.h"
#include "analysis/flour_analysis.h"

#include <algorithm>

namespace sift {

std::size_t batchWorkingBytes(const std::vector<std::string>& files)
{
    std::size_t most = 0;
    for (const std::string& f : files)
        most = std::max(most, estimatedWorkingBytes(f));
    return most;
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The measured rows of one flour file, without their numbers.
Rows flourRows(const std::string& path, const BatchParams& params, Progress& progress)
{
    const std::optional<Picture> picture = loadBinaryBatchPicture(path);
    if (!picture)
        return {};
    DisplayOptions display;
    display.backgroundIsBlack = true; // a batch ignores the display option
    FlourParams flour;
    flour.filter = params.filter;
    const FlourResult r = run(flour, *picture, display, progress, Drawing::None);
    Rows rows;
    if (r.outcome != AnalysisOutcome::Done)
        return rows;
    for (int row = 1; row < r.table.rowCount(); ++row) {
        if (r.table.cell(0, row).empty())
            continue;
        rows.push_back({ r.table.cell(1, row), r.table.cell(2, row), r.table.cell(3, row), r.table.cell(4, row) });
    }
    return rows;
}

} // namespace

BatchResult runBatch(const std::vector<std::string>& files, const BatchParams& params, int workers,
    const StopToken& token, Progress& progress)
{
    BatchResult result;
    ProgressRun run(progress, 100);
    const std::size_t count = files.size();
    StopToken progressStop;
    const StopCheck cancelled = [&] { return token.stopRequested() || progressStop.stopRequested(); };
    const std::function<Rows(std::size_t, const StopCheck&)> work = [&](std::size_t i, const StopCheck& stopped) {
        FileProgress fileProgress(workers <= 1 ? &progress : nullptr, i, count, stopped);
        Rows rows = flourRows(files[i], params, fileProgress);
        if (fileProgress.stopAsked())
            progressStop.requestStop();
        return rows;
    };
    const std::function<bool(std::size_t, Rows &&)> consume = [&](std::size_t i, Rows&& rows) {
        if (cancelled())
            return false; // the file's engine run was cut short
        for (auto& cells : rows) {
            cells.insert(cells.begin(), std::to_string(result.rows.size() + 1));
            result.rows.push_back(std::move(cells));
        }
        if (!progress.step(long(100 * (i + 1) / count)))
            progressStop.requestStop();
        return !cancelled();
    };
    try {
        runOrdered<Rows>(count, workers, cancelled, work, consume);
    } catch (const std::exception& e) {
        result.outcome = BatchOutcome::Failed;
        result.error = e.what();
    }
    if (cancelled()) {
        result.outcome = BatchOutcome::Cancelled;
        result.rows.clear();
    }
    return result;
}

} // namespace sift
