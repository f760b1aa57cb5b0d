/*
 * Draws a one-line progress bar on stderr, redrawn in place with a carriage return and only when
 * stderr is a terminal. begin resets the state, step converts positions to a percentage, setFile
 * adds a file counter and redraws, and end wipes the line. m_shown holds the last drawn
 * percentage, with -1 meaning nothing is shown.
 */
#include "cli_progress.h"

#include <algorithm>
#include <unistd.h>

namespace cli {

namespace {

constexpr int kBarWidth = 30;

// Characters (not bytes) of a UTF-8 text, for the width of the line to wipe.
int displayWidth(const std::string& text)
{
    int n = 0;
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so "файл" counts as 4, not 8.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

TerminalProgress::TerminalProgress(std::string label)
    : TerminalProgress(std::move(label), stderr, ::isatty(STDERR_FILENO) == 1)
{
}

TerminalProgress::TerminalProgress(std::string label, std::FILE* out, bool visible)
    : m_label(std::move(label))
    , m_out(out)
    , m_visible(visible)
{
}

void TerminalProgress::begin(long max)
{
    m_max = max;
    m_shown = -1;
    draw(0);
}

bool TerminalProgress::step(long position)
{
    // With m_max 0, nothing is drawn. Otherwise the position is clamped and scaled by integers: 50
    // of 200 gives 25. step always returns true.
    if (m_max > 0)
        draw(int(std::clamp(position, 0L, m_max) * 100 / m_max));
    return true;
}

void TerminalProgress::end()
{
    if (!m_visible || m_shown < 0)
        return;
    // Wipe the line so that messages after the run start on a clean line.
    std::fprintf(m_out, "\r%*s\r", displayWidth(m_label) + displayWidth(m_file) + kBarWidth + 8, "");
    std::fflush(m_out);
    m_shown = -1;
}

void TerminalProgress::setFile(std::size_t number, std::size_t count)
{
    m_file = " файл " + std::to_string(number) + "/" + std::to_string(count);
    if (m_shown >= 0) {
        const int percent = m_shown;
        // Resetting m_shown makes draw pass its same-percent check, so the line is redrawn with
        // the new counter.
        m_shown = -1;
        draw(percent);
    }
}

void TerminalProgress::draw(int percent)
{
    if (!m_visible || percent == m_shown)
        return;
    m_shown = percent;
    // For example, 50 percent fills 15 of the 30 cells.
    const int filled = percent * kBarWidth / 100;
    const std::string bar = std::string(std::size_t(filled), '#') + std::string(std::size_t(kBarWidth - filled), '.');
    std::fprintf(m_out, "\r%s [%s] %3d%%%s", m_label.c_str(), bar.c_str(), percent, m_file.c_str());
    std::fflush(m_out);
}

} // namespace cli
