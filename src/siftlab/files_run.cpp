#include "files_run.h"

#include "analysis_tool_window.h"
#include "picture_dialog.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "tool_host.h"
#include "workspace.h"

#include "core_batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>
#include <QThread>

namespace siftlab {

FileChoice::FileChoice(QWidget* window, const QString& filter, const QString& defaultExt, int filterIndex)
    : m_dialog(new PictureDialog(
        PictureDialog::Mode::OpenMany, QStringLiteral("OpenDialog1"), filter, defaultExt, filterIndex, window))
{
}

bool FileChoice::choose()
{
    m_files.clear();
    if (!m_dialog->execute())
        return false;
    m_files = m_dialog->fileNames();
    return !m_files.isEmpty();
}

std::vector<std::string> FileChoice::paths() const
{
    std::vector<std::string> out;
    for (const QString& f : m_files)
        out.push_back(QFile::encodeName(f).toStdString());
    return out;
}

int FileChoice::workers(std::size_t bytesPerFile) const
{
    return sift::boundedWorkerCount(0, std::size_t(m_files.size()), bytesPerFile);
}

QString colourPicturesFilter()
{
    return QStringLiteral("Точечный рисунок (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|Файлы изображений (*.bmp, "
                          "*.jpg)|*.bmp;*.jpg");
}

void AnalysisToolWindow::showInPanel(int panel, const QString& text)
{
    ToolHost* host = &m_main;
    const auto show = [host, panel, text] { host->panel(panel)->setText(text); };
    if (QThread::currentThread() == thread())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
}

std::function<void(std::size_t, int, int)> AnalysisToolWindow::fileDescriber(
    const std::vector<std::string>& paths, bool colour)
{
    const QString kind = colour ? QStringLiteral(" Цветное (24 бита) - ") : QStringLiteral(" Чёрно-белое (1 бит) - ");
    return [this, &paths, kind](std::size_t index, int width, int height) {
        const QString path
            = QDir::toNativeSeparators(QFileInfo(QString::fromStdString(paths[index])).absoluteFilePath());
        showInPanel(3, QStringLiteral(" %1 x %2").arg(width).arg(height) + kind + path);
    };
}

void AnalysisToolWindow::runOverFiles(bool tableRun,
    const std::function<void(sift::Progress& progress, const std::function<void(std::size_t, std::size_t)>& counter)>&
        work)
{
    ResultsWindow* results = m_ws.resultsWindow;
    Busy busy(*this);
    StatusProgress status(m_main, true);
    if (tableRun)
        results->grid()->viewport()->hide();
    // The work runs the core through the workspace's runner with `status` as its display. The file
    // counter is called on the worker: it waits until this thread has shown the number, so each
    // file's number stands while that file is worked on.
    const auto counter = [this](std::size_t number, std::size_t count) {
        showInPanel(2, QStringLiteral(" Файл: %1/%2").arg(number).arg(count));
    };
    work(status, counter);
    status.end();
    if (tableRun) {
        m_ws.UnitsArePixels = true;
        results->autoSizeColumns();
        results->grid()->viewport()->show();
    }
}

void AnalysisToolWindow::showFilesTable(const std::function<void(sift::ResultsTable&)>& fill)
{
    if (!fill) {
        m_ws.clearResults();
        return;
    }
    m_ws.resultsWindow->model().update(fill);
    m_ws.ResultsPresent = true;
    m_ws.LastAnalysis.clear(); // a run over files: the journal names no single analysis
}

} // namespace siftlab
