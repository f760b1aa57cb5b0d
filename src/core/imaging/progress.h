#pragma once

namespace sift {

/// What a long core operation reports to its caller. The window implementation updates the
/// status bar and processes pending events; the command-line one draws a bar on stderr.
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

} // namespace sift
