#include "background_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <thread>

namespace widgets {

/// The worker's side of a run: begin, end and the thinned-out steps go to the display by queued
/// calls on the run object (which lives on the user-interface thread); step answers from the
/// stop token alone, so the worker never waits for the user interface.
class BackgroundRun::WorkerProgress final : public sift::Progress {
public:
    WorkerProgress(BackgroundRun& run, sift::Progress& display, bool cancellable)
        : m_run(run)
        , m_display(display)
        , m_cancellable(cancellable)
    {
    }
    void begin(long max) override
    {
        m_max = max;
        m_last = {}; // the first poll point always goes through
        sift::Progress* display = &m_display;
        QMetaObject::invokeMethod(
            &m_run, [display, max] { display->begin(max); }, Qt::QueuedConnection);
    }
    bool step(long position) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (position >= m_max || now - m_last >= std::chrono::milliseconds(10)) {
            m_last = now;
            Q_EMIT m_run.polled(position);
            sift::Progress* display = &m_display;
            QMetaObject::invokeMethod(
                &m_run, [display, position] { display->step(position); }, Qt::QueuedConnection);
        }
        return !(m_cancellable && m_run.stopRequested());
    }
    void end() override
    {
        sift::Progress* display = &m_display;
        QMetaObject::invokeMethod(
            &m_run, [display] { display->end(); }, Qt::QueuedConnection);
    }

private:
    BackgroundRun& m_run;
    sift::Progress& m_display;
    const bool m_cancellable;
    long m_max = 0;
    std::chrono::steady_clock::time_point m_last;
};

BackgroundRun::BackgroundRun(QObject* parent)
    : QObject(parent)
{
}

BackgroundRun::~BackgroundRun()
{
    // Only reached during a run when the owner goes away from inside the run's event loop: the
    // worker still reads the document, so it is stopped and waited for.
    if (m_workerRunning)
        requestStop();
    while (m_workerRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BackgroundRun::requestStop() noexcept
{
    m_stop.requestStop();
    Q_EMIT stopAsked();
}

void BackgroundRun::execute(sift::Progress& display, bool cancellable, const std::function<void(sift::Progress&)>& work)
{
    if (m_busy)
        throw std::logic_error("a long operation is already running");
    m_stop.reset();
    m_busy = true;
    m_cancellable = cancellable;
    Q_EMIT busyChanged(true);
    qApp->installEventFilter(this);

    std::exception_ptr error;
    WorkerProgress progress(*this, display, cancellable);
    QEventLoop loop;
    m_workerRunning = true;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        // Posted after every progress call of the work, so the display has seen them all when
        // the loop ends.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    m_workerRunning = false;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);

    qApp->removeEventFilter(this);
    m_busy = false;
    Q_EMIT busyChanged(false);
    // Windows whose closing waited for the run are closed now, once the caller has seen the result.
    for (const QPointer<QWidget>& window : std::exchange(m_closeAfterRun, {}))
        if (window)
            QTimer::singleShot(0, window, [window] { window->close(); });
    if (error)
        std::rethrow_exception(error);
}

bool BackgroundRun::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_cancellable)
            requestStop();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Close:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            requestStop();
            if (!m_closeAfterRun.contains(widget))
                m_closeAfterRun.append(widget);
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
