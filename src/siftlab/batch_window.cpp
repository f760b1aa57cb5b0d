/*
 * Runs a batch analysis over the chosen files and fills the shared results table. completeParams
 * stamps the batch kind into the parameters. run clears earlier results, retitles the particle
 * columns and runs sift::runBatch on the workspace runner. It then replaces the table with every
 * file's rows, lets showLevels add per-file notes and reports a failure. whenClosed refreshes the
 * memory status.
 */
#include "batch_window.h"

#include "results_table_model.h"
#include "results_window.h"
#include "tool_host.h"
#include "widgets/messages.h"
#include "workspace.h"

#include "output/particle_table.h"

namespace siftlab {

BatchWindow::~BatchWindow() = default;

void BatchWindow::completeParams(sift::BatchParams& params) const
{
    params.kind = m_kind;
}

void BatchWindow::run(const sift::BatchParams& params)
{
    const bool groats = m_kind == sift::BatchKind::Groats;
    runOverFiles(true, [&](sift::Progress& progress, const sift::FileCounter& counter) {
        m_ws.clearResults();
        m_ws.resultsWindow->model().update([groats](sift::ResultsTable& table) { table.setParticleTitles(groats); });
        const std::vector<std::string> paths = m_files.paths();
        sift::StopToken token; // Esc reaches the run through the progress
        const auto result = failedOnException<sift::BatchResult>([&] {
            return m_ws.runner().run(progress, [&](sift::Progress& worker) {
                // The worker count comes from the working memory these paths need. The describer's
                // flag is false only for flour.
                return sift::runBatch(paths, params, m_files.workers(sift::batchWorkingBytes(paths)), token, worker,
                    counter, fileDescriber(paths, m_kind != sift::BatchKind::Flour));
            });
        });
        // With no rows the files table is shown without an update, so it stays as cleared above.
        if (result.rows.empty())
            showFilesTable({});
        else
            showFilesTable([&result, groats](sift::ResultsTable& table) {
                table = sift::particleResultsTable(std::move(result.rows), { .lightColumn = groats });
            });
        showLevels(paths, result);
        if (result.outcome == sift::BatchOutcome::Failed)
            widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(result.error));
    });
}

// The flour window keeps this empty default, so its runs add nothing after the table.
void BatchWindow::showLevels(const std::vector<std::string>&, const sift::BatchResult&) { }

void BatchWindow::whenClosed()
{
    m_main.showMemoryStatus();
}

} // namespace siftlab
