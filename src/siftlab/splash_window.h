#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

namespace siftlab {

/// The splash and about window: a borderless window that stays on top, centred on the desktop,
/// shaped like its 450 x 300 picture. As the splash it closes itself after 2000 ms (Timer1); as
/// the about window it has no timer. Either way a click, double click or any key closes it.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    /// withTimer = true: the splash (closes itself after 2 s); false: the about window.
    explicit SplashWindow(bool withTimer, QWidget* parent = nullptr);

    /// Start-up: shows the splash without blocking and paints it at once; it deletes itself
    /// when it closes. Returns the window (for tests).
    static SplashWindow* showSplash();
    /// "О программе": shows the window modally until a click or key closes it.
    static void showAbout(QWidget* parent);

    QTimer* timer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_picture;
    QTimer* m_timer = nullptr;
};

} // namespace siftlab
