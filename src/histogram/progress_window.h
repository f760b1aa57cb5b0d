#pragma once

#include <QWidget>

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

} // namespace histogram
