/*
 * A fixed-size tool window that stays on top and holds one bar from 0 to 100.
 * ProgressWindowDisplay adapts it to sift::Progress: begin shows it, step scales a position
 * against the maximum, and end hides it. The display keeps the maximum between calls, so begin
 * must come before step.
 */
#include "progress_window.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace histogram {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_bar(new QProgressBar(this))
{
    setObjectName("PrForm");
    setWindowTitle("Читается файл...");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    setFixedSize(313, 20);
}

void ProgressWindow::start(const QString& caption)
{
    setWindowTitle(caption);
    m_bar->setValue(0);
    // Without a parent the window keeps its last position.
    if (QWidget* p = parentWidget())
        move(p->geometry().center() - rect().center());
    show();
}

void ProgressWindow::setProgress(int percent)
{
    m_bar->setValue(percent);
}

int ProgressWindow::progress() const
{
    return m_bar->value();
}

void ProgressWindow::finish()
{
    hide();
}

void ProgressWindowDisplay::begin(long max)
{
    m_max = max;
    m_window.start(m_caption);
}

bool ProgressWindowDisplay::step(long position)
{
    // Clamps the position into 0 … max and scales it to a percentage, e.g. max 200, position 50 →
    // 25, position 250 → 100. A maximum of zero or below leaves the bar where it is.
    if (m_max > 0)
        m_window.setProgress(int(std::clamp(position, 0L, m_max) * 100 / m_max));
    return true;
}

void ProgressWindowDisplay::end()
{
    m_window.finish();
}

} // namespace histogram
