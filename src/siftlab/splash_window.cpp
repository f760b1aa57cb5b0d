/*
 * Shows the drawn splash picture in a frameless, always-on-top window, shaped by the picture's
 * mask and centred on the primary screen; the window deletes itself when it closes. showSplash
 * returns at once and leaves the window to a 2 s single-shot timer. showAbout blocks in a local
 * event loop until the window is destroyed. A mouse press, double click or key closes either one.
 */
#include "splash_window.h"

#include "splash_picture.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace siftlab {

SplashWindow::SplashWindow(bool withTimer, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | (withTimer ? Qt::SplashScreen : Qt::Dialog))
    , m_picture(splashPicture())
{
    setObjectName(QStringLiteral("LogoForm"));
    setWindowTitle(QStringLiteral("О программе"));
    setToolTip(QStringLiteral("Нажмите кнопку мыши или любую клавишу на клавиатуре..."));
    // The size is in device-independent pixels; for example, a 900 x 600 pixmap at ratio 2 gives a
    // 450 x 300 window.
    setFixedSize(m_picture.size() / m_picture.devicePixelRatio());
    // The picture's transparent corners are the window colour: the window takes its shape.
    setMask(QBitmap(m_picture.mask()));
    setAttribute(Qt::WA_DeleteOnClose);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (withTimer) {
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("Timer1"));
        m_timer->setSingleShot(true);
        m_timer->setInterval(2000);
        connect(m_timer, &QTimer::timeout, this, &QWidget::close);
        m_timer->start();
    }
}

SplashWindow* SplashWindow::showSplash()
{
    auto* splash = new SplashWindow(true);
    splash->show();
    splash->repaint();
    // User input is excluded, so the splash gets painted before start-up continues without clicks
    // or keys being handled yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}

void SplashWindow::showAbout(QWidget* parent)
{
    QPointer<SplashWindow> about = new SplashWindow(false, parent);
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
    about->activateWindow();
    about->setFocus();
    // Modal until it closes (it deletes itself then).
    QEventLoop loop;
    // The loop quits on destroyed, which WA_DeleteOnClose triggers after close; meanwhile the
    // window's application modality holds off the rest of the program.
    connect(about, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}

void SplashWindow::mousePressEvent(QMouseEvent*)
{
    close();
}

void SplashWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    close();
}

void SplashWindow::keyPressEvent(QKeyEvent*)
{
    close();
}

} // namespace siftlab
