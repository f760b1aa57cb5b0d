#include "desktop/app_icon.h"
#include "desktop/qt_russian.h"
#include "main_window.h"

#include "base/atomic_file.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("histogram %s\n", SIFTLAB_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    // SIGTERM, SIGINT and SIGHUP remove the temporary file of a save in progress before the end.
    sift::installTemporaryFileCleanup();
    QApplication::setApplicationName("Гистограммы");
    installQtRussianTranslation();
    // Chart windows inherit the program's icon instead of the toolkit's logo.
    Q_INIT_RESOURCE(histogram_icon); // the resource lives in a static library
    QApplication::setWindowIcon(svgApplicationIcon(QStringLiteral(":/icons/histogram.svg")));
    histogram::MainWindow form;
    // Without a window manager there is nobody to maximize the window: take the screen ourselves.
    if (QScreen* screen = QApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    // A file named on the command line is opened instead of the hand-off file.
    const QStringList args = QApplication::arguments();
    form.startUp(QApplication::applicationDirPath(), args.size() > 1 ? args.at(1) : QString());
    return app.exec();
}
