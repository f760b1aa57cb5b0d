#pragma once

#include "imaging/progress.h"

namespace sift {

/// Calls progress.begin(max) now and progress.end() on every way out of the scope.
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
