/*
 * Shows the program picture in a frameless, always-on-top window shaped by the picture's mask.
 * showSplash shows it at start and closes it after two seconds. showAbout shows it without a
 * timer, application-modal, and waits in a local event loop until it is destroyed. Any mouse press
 * or key closes either form, and it deletes itself on close.
 */
#include "logo_form.h"

#include "splash_picture.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

TLogoForm::TLogoForm(bool withTimer, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | (withTimer ? Qt::SplashScreen : Qt::Dialog))
    , m_picture(splashPicture())
{
    setObjectName(QStringLiteral("LogoForm"));
    setWindowTitle(QStringLiteral("О программе"));
    setToolTip(QStringLiteral("Нажмите кнопку мыши или любую клавишу на клавиатуре..."));
    // The size is in logical pixels, so an 800x600 picture with ratio 2 gives a 400x300 window.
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

TLogoForm* TLogoForm::showSplash()
{
    auto* splash = new TLogoForm(true);
    splash->show();
    // Repainting and processing non-input events draw the splash at once, before start-up goes on.
    // User input waits.
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}

void TLogoForm::showAbout(QWidget* parent)
{
    QPointer<TLogoForm> about = new TLogoForm(false, parent);
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
    about->activateWindow();
    about->setFocus();
    // Modal until it closes (it deletes itself then).
    QEventLoop loop;
    // The form deletes itself on close, and destroyed is the only signal that ends the loop.
    connect(about, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TLogoForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}

void TLogoForm::mousePressEvent(QMouseEvent*)
{
    close();
}

void TLogoForm::mouseDoubleClickEvent(QMouseEvent*)
{
    close();
}

void TLogoForm::keyPressEvent(QKeyEvent*)
{
    close();
}
