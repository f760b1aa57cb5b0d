// The status bar conventions of long operations: progress bar, percentage, messages, elapsed
// time and the memory indicator.

#include "main_window.h"

#include "shell/status_text.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

namespace siftlab {

void MainWindow::beginProgress(long max, bool cancellable)
{
    m_progressMax = max;
    m_progressPosition = 0;
    // The range is clamped to 1..INT_MAX, so a max of zero or below still gives a usable bar and a
    // long count does not overflow the int; m_progressMax keeps the unclamped value for the
    // percentage.
    m_pbar->setRange(0, int(std::clamp(max, 1L, long(INT_MAX))));
    m_pbar->setValue(0);
    m_panels[3]->setText(QString::fromStdString(sift::progressMessage(cancellable)));
}

void MainWindow::stepProgress()
{
    // Counts on from the last shown position, which beginProgress resets to 0.
    showProgress(m_progressPosition + 1);
}

void MainWindow::showProgress(long position)
{
    m_progressPosition = position;
    // Clamped to the bar's own maximum, e.g. a position past INT_MAX stops at the clamped top.
    m_pbar->setValue(int(std::clamp(position, 0L, long(m_pbar->maximum()))));
    m_panels[1]->setText(QString::fromStdString(sift::percentText(position, m_progressMax)));
}

void MainWindow::endProgress()
{
    m_progressPosition = 0;
    m_pbar->setValue(0);
    m_panels[1]->clear();
    m_panels[3]->clear();
}

void MainWindow::showElapsedTime(uint32_t milliseconds)
{
    m_panels[3]->setText(
        QString::fromStdString(sift::elapsedTimeText(milliseconds, QLocale::system().decimalPoint().toStdString())));
}

void MainWindow::showMemoryStatus()
{
    std::ifstream in("/proc/meminfo");
    std::ostringstream text;
    text << in.rdbuf();
    const auto info = sift::parseMemInfo(text.str());
    // When meminfo cannot be read or parsed, the memory panel is blanked.
    m_panels[2]->setText(info ? QString::fromStdString(sift::memoryIndicatorText(*info)) : QString());
}

} // namespace siftlab
