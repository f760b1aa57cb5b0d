#pragma once

// The frame shared by the runs over a list of files (bran evaluation, batch analyses, album): files
// in list order, the per-file work on a bounded pool of workers, results consumed in file order, a
// stop token, and the bar from 0 to 100 over the whole list.

#include "base/ordered_pool.h"
#include "base/progress.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sift {

/// How a run over a list of files ended.
enum class BatchOutcome {
    Done, ///< every file processed (some may have been skipped)
    Cancelled, ///< stopped by the token: the caller drops everything the run produced
    Failed, ///< a file could not be read; what came before it stays, error holds the message
};

/// The progress a file's work reports to: with one worker, the file's share of the parent's
/// 0..100; with several, nothing is drawn (the parent moves file by file) and only the stop check
/// answers.
class FileProgress final : public Progress {
public:
    FileProgress(Progress* parent, std::size_t index, std::size_t count, const StopCheck& stopped)
        : m_sub(parent ? *parent : m_null, long(100 * index / count), long(100 * (index + 1) / count))
        , m_parent(parent)
        , m_stopped(stopped)
    {
    }
    void begin(long max) override { m_sub.begin(max); }
    bool step(long position) override
    {
        if (m_parent && !m_sub.step(position))
            m_stopAsked = true;
        return !m_stopAsked && !m_stopped();
    }
    void end() override { }
    /// True when the parent progress answered "stop" (the caller's own stop request).
    bool stopAsked() const { return m_stopAsked; }

private:
    NullProgress m_null;
    ProgressSubRange m_sub;
    Progress* m_parent;
    const StopCheck& m_stopped;
    bool m_stopAsked = false;
};

} // namespace sift
