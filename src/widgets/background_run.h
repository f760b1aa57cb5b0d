#pragma once

#include "base/progress.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace widgets {

/// Runs the long operations of a program (analyses, filters, loading pictures or results) on a
/// worker thread, one at a time, while the user-interface thread keeps serving its event loop.
///
/// run(display, work) starts work(progress) on a new thread and returns its result (or rethrows
/// its exception) on the calling, user-interface thread once it is done; until then the calling
/// thread serves its events in a local loop, so the status bar repaints and Esc is read. The
/// progress the work gets is thread-safe: begin and end, and at most one step in 10 ms (always
/// the first and the last one), are passed on to `display` on the user-interface thread by
/// queued calls; step returns false once a stop was requested in a cancellable run.
///
/// While a run goes on, no user input reaches the program's windows (the document must not change
/// under the worker and no command starts a second run): key presses, shortcuts and mouse clicks
/// are swallowed, except Esc, which requests the stop. A window closed meanwhile stays open; the
/// stop is requested and the window is closed again once the run has ended. Destroying the object
/// during a run requests the stop and waits for the worker.
class BackgroundRun : public QObject {
    Q_OBJECT
public:
    explicit BackgroundRun(QObject* parent = nullptr);
    ~BackgroundRun() override;

    /// True from the start of a run until its result is back on the user-interface thread.
    bool busy() const { return m_busy; }
    /// Asks the running work to stop at its next poll point (any thread, any time; no effect on
    /// a run that cannot be cancelled). The request is cleared when the next run starts.
    void requestStop() noexcept;
    bool stopRequested() const noexcept { return m_stop.stopRequested(); }

    /// Runs work(progress) on a worker thread as described above and returns what it returns.
    /// Throws std::logic_error when called while a run goes on.
    template <typename Work> auto run(sift::Progress& display, Work&& work, bool cancellable = true)
    {
        using Result = std::invoke_result_t<Work&, sift::Progress&>;
        if constexpr (std::is_void_v<Result>) {
            execute(display, cancellable, [&work](sift::Progress& p) { work(p); });
        } else {
            std::optional<Result> result;
            execute(display, cancellable, [&work, &result](sift::Progress& p) { result.emplace(work(p)); });
            return std::move(*result);
        }
    }

Q_SIGNALS:
    /// A run starts (true) or has ended (false); emitted on the user-interface thread.
    void busyChanged(bool busy);
    /// A stop was requested (Esc, a window closed, requestStop); emitted on the thread that asked. Work
    /// that blocks where it cannot poll (a scanner's transfer) connects here to be woken.
    void stopAsked();
    /// Emitted on the worker thread at every poll point passed on to the display, before it is
    /// posted; a direct connection can hold the worker there.
    void polled(long position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class WorkerProgress;
    void execute(sift::Progress& display, bool cancellable, const std::function<void(sift::Progress&)>& work);

    sift::StopToken m_stop;
    bool m_busy = false;
    bool m_cancellable = true;
    bool m_workerRunning = false;
    QList<QPointer<QWidget>> m_closeAfterRun;
};

} // namespace widgets
