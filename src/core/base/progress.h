#pragma once

#include <atomic>

namespace sift {

/// What a long core operation reports to its caller. The window implementation updates the
/// status bar; the command-line one draws a bar on stderr. The core only calls begin, step and
/// end: it never waits for a user interface.
class Progress {
public:
    virtual ~Progress() = default;
    /// Starts a run whose positions go from 0 to max.
    virtual void begin(long max) = 0;
    /// Reports the position; returns false when the caller asked to stop.
    virtual bool step(long position) = 0;
    /// Ends the run (also after a stop or a failure).
    virtual void end() = 0;
};

/// A progress sink that reports nothing and never stops.
class NullProgress final : public Progress {
public:
    void begin(long) override { }
    bool step(long) override { return true; }
    void end() override { }
};

/// Calls progress.begin(max) now and progress.end() on every way out of the scope, a thrown
/// exception included.
class ProgressRun {
public:
    ProgressRun(Progress& progress, long max)
        : m_progress(progress)
    {
        m_progress.begin(max);
    }
    ~ProgressRun() { m_progress.end(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

private:
    Progress& m_progress;
};

/// A stop request shared between the thread that asks (a window's Esc, a closing window) and the
/// thread that runs: requestStop() may be called from any thread at any time, stopRequested() is
/// read by the worker between steps. Once requested, the request stands until reset().
class StopToken {
public:
    void requestStop() noexcept { m_stop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return m_stop.load(std::memory_order_relaxed); }
    /// Clears the request before the next run; only while no run reads the token.
    void reset() noexcept { m_stop.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stop { false };
};

/// Passes a run on to another progress and ends it as soon as a stop token is set: step returns
/// false when the token is set or the inner progress asks to stop.
class StoppableProgress final : public Progress {
public:
    StoppableProgress(Progress& inner, const StopToken& token)
        : m_inner(inner)
        , m_token(token)
    {
    }
    void begin(long max) override { m_inner.begin(max); }
    bool step(long position) override
    {
        const bool goOn = m_inner.step(position);
        return goOn && !m_token.stopRequested();
    }
    void end() override { m_inner.end(); }

private:
    Progress& m_inner;
    const StopToken& m_token;
};

/// Maps a child run's 0..max onto the part first..last of a parent run that the caller has begun,
/// so that a batch of files shows one bar from 0 to 100:
///
///     ProgressRun run(progress, 100);
///     for (i = 0; i < n; ++i) {
///         ProgressSubRange part(progress, 100 * i / n, 100 * (i + 1) / n);
///         analyse(file[i], part);   // its begin(max) / step(0..max) land in the part
///     }
///
/// The child's begin and end do not reach the parent (its run stays open); step(p) reports
/// first + (last - first) * p / max (truncated, 64-bit arithmetic, p clamped to 0..max; first
/// for max <= 0) and passes the parent's answer back, so a stop ends the child as well.
class ProgressSubRange final : public Progress {
public:
    ProgressSubRange(Progress& parent, long first, long last)
        : m_parent(parent)
        , m_first(first)
        , m_last(last)
    {
    }
    void begin(long max) override { m_max = max; }
    bool step(long position) override { return m_parent.step(parentPosition(position)); }
    void end() override { }

    /// The parent position a child position maps to.
    long parentPosition(long position) const
    {
        if (m_max <= 0)
            return m_first;
        const long long p = position < 0 ? 0 : position > m_max ? m_max : position;
        return long(m_first + (static_cast<long long>(m_last) - m_first) * p / m_max);
    }

private:
    Progress& m_parent;
    long m_first;
    long m_last;
    long m_max = 0;
};

} // namespace sift
