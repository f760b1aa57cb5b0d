#pragma once

#include "base/progress.h"

#include <QString>
#include <QWidget>

#include <utility>

class QProgressBar;

namespace histogram {

/// The progress window: a bar from 0 to 100 shown during the long steps of a load.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    /// Shows the window centred on its parent with the given caption and the bar at 0.
    void start(const QString& caption);
    void setProgress(int percent);
    int progress() const;
    void finish();

private:
    QProgressBar* m_bar;
};

/// Shows a run in the progress window: begin shows it with the caption and the bar at 0, step
/// sets the bar to position * 100 / max, end hides it. Called on the user-interface thread (a
/// background run passes the worker's calls on by queued calls).
class ProgressWindowDisplay final : public sift::Progress {
public:
    ProgressWindowDisplay(ProgressWindow& window, QString caption)
        : m_window(window)
        , m_caption(std::move(caption))
    {
    }
    void begin(long max) override;
    bool step(long position) override;
    void end() override;

private:
    ProgressWindow& m_window;
    QString m_caption;
    long m_max = 0;
};

} // namespace histogram
