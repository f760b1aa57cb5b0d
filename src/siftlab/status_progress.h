#pragma once

#include "base/progress.h"

#include <chrono>

namespace siftlab {

class ToolHost;

/// The status bar side of a long operation, called on the user-interface thread (the worker's
/// progress reaches it through BackgroundRun): the status bar conventions of every long operation
/// of siftlab.
///
/// begin(max): hourglass cursor, progress bar 0 of max, panel 3 shows the processing message
/// (naming Esc when the run can be cancelled), and the clock starts. step(position): the bar
/// moves, panel 1 shows the percentage; returns true (stopping is the run's stop token's business).
/// end(): bar and panels 1 and 3 emptied, the memory indicator refreshed and the normal cursor
/// back. elapsedMilliseconds() gives the time since begin for showElapsedTime.
class StatusProgress : public sift::Progress {
public:
    /// How panel 3 shows the processing message: as every long operation does, or without its
    /// leading blank (the binarization and the smoothing of the adjustment window).
    enum class Message { Standard, Trimmed };

    StatusProgress(ToolHost& main, bool cancellable, Message message = Message::Standard);
    ~StatusProgress() override;

    void begin(long max) override;
    bool step(long position) override;
    void end() override;

    uint32_t elapsedMilliseconds() const;

private:
    ToolHost& m_main;
    bool m_cancellable;
    Message m_message;
    bool m_running = false;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace siftlab
