#pragma once

// Fixtures of the analysis window tests: generated pictures, the core's results to compare
// with, and the stored settings.

#include "gui_test_support.h"

#include "widgets/background_run.h"
#include "widgets/form_storage.h"
#include "workspace.h"

#include "analysis/binarization.h"
#include "settings/display_options.h"

#include <atomic>
#include <chrono>
#include <thread>

inline void setBit(sift::Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

/// A 1-bit flour picture on a black background: a 3 x 3 square first in raster order, then
/// rectangles, a ring, a short line and lone pixels, all clear of the frame.
inline sift::Picture flourPicture()
{
    sift::Picture p(160, 120, sift::PixelFormat::Bit1);
    for (int y = 10; y < 13; ++y)
        for (int x = 10; x < 13; ++x)
            setBit(p, x, y);
    for (int i = 0; i < 12; ++i) {
        const int x0 = 20 + (i % 4) * 30;
        const int y0 = 25 + (i / 4) * 25;
        for (int y = y0; y < y0 + 4 + i % 5; ++y)
            for (int x = x0; x < x0 + 3 + (i * 7) % 11; ++x)
                setBit(p, x, y);
    }
    for (int y = 98; y < 110; ++y) // a ring with a hole
        for (int x = 120; x < 132; ++x)
            if (y < 101 || y > 106 || x < 123 || x > 128)
                setBit(p, x, y);
    for (int x = 60; x < 63; ++x) // a three-pixel line
        setBit(p, x, 105);
    setBit(p, 90, 100);
    setBit(p, 100, 14);
    return p;
}

/// A 24-bit picture on a black background: coloured rectangles, one of them with a hole.
inline sift::Picture colourParticles()
{
    sift::Picture p(96, 64, sift::PixelFormat::Bit24);
    p.fillColour(sift::makeColour(12, 8, 10));
    auto rect = [&p](int x0, int y0, int w, int h, sift::Colour c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* px = p.row(y) + 3 * x;
                px[0] = sift::colourBlue(c);
                px[1] = sift::colourGreen(c);
                px[2] = sift::colourRed(c);
            }
    };
    rect(8, 8, 12, 9, sift::makeColour(200, 180, 40));
    rect(30, 10, 20, 14, sift::makeColour(90, 200, 220));
    rect(36, 14, 6, 5, sift::makeColour(12, 8, 10)); // the hole
    rect(60, 30, 7, 18, sift::makeColour(250, 250, 250));
    rect(15, 40, 25, 10, sift::makeColour(160, 90, 120));
    return p;
}

inline sift::DisplayOptions displayOf(const Workspace& ws)
{
    return ws.Display;
}

inline QString stored(const char* section, const char* key)
{
    const auto v = widgets::FormStorage::settingsStore().readValue(section, key);
    return v ? QString::fromStdString(*v) : QString();
}

inline sift::Picture binarized(const sift::Picture& picture, int lower, int upper)
{
    sift::NullProgress none;
    sift::BinarizationParams params;
    params.lower = lower;
    params.upper = upper;
    return sift::run(params, picture, none).picture;
}

/// Writes the picture as a BMP file in the test's settings folder and opens it as "Открыть..." does.
inline void openPicture(MainWindow& main, const TempConfig& config, const sift::Picture& picture, const QString& name)
{
    const QString path = config.file(name);
    writeFile(path, sift::encodeBmp(picture));
    QVERIFY(main.openPictureFile(path));
}

/// What every analysis window test starts from: a fresh settings folder, a message log and a
/// started main window. Test classes create it in init() and drop it in cleanup().
class MainWindowFixture {
protected:
    void startMainWindow()
    {
        m_config = std::make_unique<TempConfig>();
        m_log = std::make_unique<MessageLog>();
        m_main = startWithoutSplash(*m_config);
    }
    void stopMainWindow()
    {
        m_main.reset();
        m_log.reset();
        m_config.reset();
    }
    void openPicture(const sift::Picture& picture, const QString& name)
    {
        ::openPicture(*m_main, *m_config, picture, name);
    }

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<MainWindow> m_main;
};

/// Presses Esc in `target` while the next run of `runner` waits at its first poll point (at most
/// 10 s), as a user's Esc during a long run: the run sees the stop request at that poll point, however
/// short the work is. The Esc comes from the first event-loop pass, which is the run's own loop.
class EscAtFirstPoll {
public:
    EscAtFirstPoll(BackgroundRun& runner, QWidget* target)
    {
        m_connection = QObject::connect(
            &runner, &BackgroundRun::polled, &runner,
            [this](long) {
                for (int i = 0; i < 10000 && !m_pressed; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            Qt::DirectConnection);
        QTimer::singleShot(0, target, [this, target] {
            QTest::keyClick(target, Qt::Key_Escape);
            m_pressed = true;
        });
    }
    ~EscAtFirstPoll() { QObject::disconnect(m_connection); }
    EscAtFirstPoll(const EscAtFirstPoll&) = delete;
    EscAtFirstPoll& operator=(const EscAtFirstPoll&) = delete;

private:
    QMetaObject::Connection m_connection;
    std::atomic<bool> m_pressed { false };
};
