#pragma once

#include "base/progress.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace cli {

/// A progress bar on stderr for the long commands: "label [#####.....]  42%", redrawn in place when
/// the percentage changes and wiped at the end. Nothing is drawn unless stderr is a terminal, so
/// redirected output stays clean. The command line cannot stop a run, so step() always goes on.
class TerminalProgress final : public sift::Progress {
public:
    /// A bar labelled label on stderr, shown only when stderr is a terminal.
    explicit TerminalProgress(std::string label);
    /// A bar on out, shown when visible is set (for tests).
    TerminalProgress(std::string label, std::FILE* out, bool visible);

    void begin(long max) override;
    bool step(long position) override;
    void end() override;
    /// Runs over several files: the bar also shows "файл number/count" (redrawn at once).
    void setFile(std::size_t number, std::size_t count);

    bool visible() const { return m_visible; }

private:
    void draw(int percent);

    std::string m_label;
    std::FILE* m_out;
    bool m_visible;
    long m_max = 0;
    int m_shown = -1;
    std::string m_file; // " файл 3/40", or empty
};

} // namespace cli
