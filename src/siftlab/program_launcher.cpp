/*
 * Keeps the two replaceable actions and the program folder in function-local statics that any
 * caller can reach. startDetached and openWithAssociatedProgram call the replacement when one is
 * set and otherwise start the process or hand the file to QDesktopServices. setStarter and
 * setOpener swap in a new action and return the old one, so a caller can put it back afterwards.
 */
#include "program_launcher.h"

#include <QCoreApplication>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace siftlab {

namespace {

// A function-local static is built on first use, so no other static's construction order can reach
// it before it exists.
ProgramLauncher::Action& starter()
{
    static ProgramLauncher::Action action;
    return action;
}

ProgramLauncher::Action& opener()
{
    static ProgramLauncher::Action action;
    return action;
}

} // namespace

bool ProgramLauncher::startDetached(const QString& program)
{
    if (starter())
        return starter()(program);
    if (QDir::isRelativePath(program))
        return false;
    // The working folder is the program's own folder, e.g. "C:/tools/hist.exe" runs in "C:/tools".
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

bool ProgramLauncher::openWithAssociatedProgram(const QString& file)
{
    if (opener())
        return opener()(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

ProgramLauncher::Action ProgramLauncher::setStarter(Action action)
{
    // The old action is moved out before the new one is stored; passing an empty action makes
    // startDetached use the real start again.
    Action previous = std::move(starter());
    starter() = std::move(action);
    return previous;
}

ProgramLauncher::Action ProgramLauncher::setOpener(Action action)
{
    Action previous = std::move(opener());
    opener() = std::move(action);
    return previous;
}

namespace {
QString& folderSetting()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramLauncher::programFolder()
{
    // An empty setting falls back to the executable's folder.
    return folderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : folderSetting();
}

void ProgramLauncher::setProgramFolder(const QString& folder)
{
    folderSetting() = folder;
}

} // namespace siftlab
