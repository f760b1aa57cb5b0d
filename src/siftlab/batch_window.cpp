#include "batch_window.h"

#include "main_window.h"
#include "results_table_model.h"
#include "results_window.h"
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
    ResultsWindow* results = m_ws.resultsWindow;
    runOverFiles(true, [&](sift::Progress& progress, const sift::FileCounter& counter) {
        m_ws.clearResults();
        results->model().update([groats](sift::ResultsTable& table) { table.setParticleTitles(groats); });
        const std::vector<std::string> paths = m_files.paths();
        sift::StopToken token; // Esc reaches the run through the progress
        sift::BatchResult result;
        try {
            result = sift::runBatch(
                paths, params, m_files.workers(sift::batchWorkingBytes(paths)), token, progress, counter);
        } catch (const std::exception& e) {
            result.outcome = sift::BatchOutcome::Failed;
            result.error = e.what();
        }
        if (result.rows.empty()) {
            m_ws.clearResults();
        } else {
            results->model().update([&result, groats](sift::ResultsTable& table) {
                table = sift::particleResultsTable(result.rows, { .lightColumn = groats });
            });
            m_ws.ResultsPresent = true;
        }
        if (result.outcome == sift::BatchOutcome::Failed)
            widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(result.error));
    });
}

void BatchWindow::whenClosed()
{
    m_main.showMemoryStatus();
}

} // namespace siftlab
