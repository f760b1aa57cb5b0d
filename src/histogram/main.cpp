#include "main_form.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Гистограммы");
    TMainForm form;
    form.showMaximized();
    // A file named on the command line is opened instead of the hand-off file.
    const QStringList args = QApplication::arguments();
    form.startUp(QApplication::applicationDirPath(), args.size() > 1 ? args.at(1) : QString());
    return app.exec();
}
