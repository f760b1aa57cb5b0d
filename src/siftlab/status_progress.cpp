/*
 * Drives the status bar, wait cursor and clock of one long operation through the ToolHost it was
 * given; begin and end bracket a run, and m_running makes end act once, whether the caller or the
 * destructor calls it.
 */
#include "status_progress.h"

#include "tool_host.h"

#include "shell/status_text.h"

#include <QApplication>
#include <QLabel>

namespace siftlab {

StatusProgress::StatusProgress(ToolHost& main, bool cancellable, Message message)
    : m_main(main)
    , m_cancellable(cancellable)
    , m_message(message)
{
}

StatusProgress::~StatusProgress()
{
    // A run that ended by an exception still gives back the cursor and the status bar.
    if (m_running)
        end();
}

void StatusProgress::begin(long max)
{
    // Only the first begin pushes the wait cursor, so repeated begins still match end's single
    // restore.
    if (!m_running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_running = true;
    m_start = std::chrono::steady_clock::now();
    m_main.beginProgress(max, m_cancellable);
    if (m_message == Message::Trimmed)
        m_main.panel(3)->setText(QString::fromStdString(sift::progressMessage(m_cancellable)).trimmed());
}

bool StatusProgress::step(long position)
{
    m_main.showProgress(position);
    return true;
}

void StatusProgress::end()
{
    if (!m_running)
        return;
    m_running = false;
    m_main.endProgress();
    m_main.showMemoryStatus();
    QApplication::restoreOverrideCursor();
}

uint32_t StatusProgress::elapsedMilliseconds() const
{
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    return uint32_t(ms);
}

} // namespace siftlab
