#include "startup.h"

#include "main_window.h"

#include "base/atomic_file.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("siftlab %s\n", SIFTLAB_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    // SIGTERM, SIGINT and SIGHUP remove the temporary file of a save in progress before the end.
    sift::installTemporaryFileCleanup();
    // The arguments are picture files to open at start (the first one is opened).
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    std::unique_ptr<siftlab::MainWindow> window = siftlab::startSiftlab(files);
    const int code = app.exec();
    window.reset(); // writes section "main" while the application still exists
    siftlab::reportSettingsProblem();
    return code;
}
