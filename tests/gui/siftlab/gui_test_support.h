#pragma once

// Shared pieces of the siftlab window tests: a private settings folder, a recorder of message
// boxes, picture fixtures written through the core codecs, and the start of the real program.

#include "main_window.h"
#include "picture_dialog.h"
#include "program_launcher.h"
#include "startup.h"
#include "widgets/messages.h"

#include "imaging/picture.h"
#include "imaging/picture_io.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

// The tests drive the program's own classes by their short names.
using namespace siftlab;

/// Points XDG_CONFIG_HOME and the program folder (where data.tmp goes) at a fresh folder for the
/// lifetime of the object.
class TempConfig {
public:
    TempConfig()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        // The journal of analyses ("Сохранить как..." records in it) lies in the data folder.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        qunsetenv("SIFTLAB_JOURNAL");
        ProgramLauncher::setProgramFolder(m_dir.path());
    }
    ~TempConfig() { ProgramLauncher::setProgramFolder(QString()); }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("siftlab.INI")); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString readIni() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeIni(const QByteArray& text) const
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private:
    QTemporaryDir m_dir;
};

/// Records every message box instead of showing it.
class MessageLog {
public:
    struct Entry {
        widgets::Messages::Kind kind;
        QString caption;
        QString text;
    };
    MessageLog()
    {
        widgets::Messages::setSink([this](widgets::Messages::Kind kind, const QString& caption, const QString& text) {
            m_entries.append({ kind, caption, text });
            return true;
        });
    }
    ~MessageLog() { widgets::Messages::setSink({}); }
    const QList<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    QString last() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    QString lastCaption() const { return m_entries.isEmpty() ? QString() : m_entries.last().caption; }

private:
    QList<Entry> m_entries;
};

/// Answers the picture dialogs with a file name and filter index (cancel with an empty name).
class DialogAnswer {
public:
    DialogAnswer(const QString& fileName, int filterIndex = 0)
    {
        PictureDialog::setResponder([fileName, filterIndex](PictureDialog& dialog) {
            if (fileName.isEmpty())
                return false;
            dialog.setFileName(fileName);
            if (filterIndex > 0)
                dialog.setFilterIndex(filterIndex);
            return true;
        });
    }
    ~DialogAnswer() { PictureDialog::setResponder({}); }
};

/// Starts the real program without the splash window.
inline std::unique_ptr<MainWindow> startWithoutSplash(const TempConfig& config, const QStringList& files = {})
{
    config.writeIni("[main]\nShowLogoScreen=False\n");
    return startSiftlab(files);
}

/// A 24-bit picture: a light background (brightness 230) with dark squares, or the reverse.
inline sift::Picture testPicture24(int w, int h, bool darkBackground)
{
    sift::Picture p(w, h, sift::PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool particle = (x / 8 + y / 8) % 5 == 0;
            const uint8_t v = (particle != darkBackground) ? 20 : 230;
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = v;
            px[1] = uint8_t(v / 2 + 40 * (x % 3));
            px[2] = uint8_t(255 - v / 3);
        }
    return p;
}

inline void writeFile(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Runs fn on the next modal dialog of class T that shows up (polling the event loop).
template <typename T, typename F> void whenModalShows(F fn)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                fn(d);
                return;
            }
    });
    timer->start();
}
