#include "widgets/handoff_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace widgets {

namespace {

// A folder of the system's own programs (/usr and what links there, /bin, /sbin): the package
// manager owns it, so nothing is written into it, not even by root, who could.
bool isSystemProgramFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
    for (const QLatin1StringView root :
        { QLatin1StringView("/usr"), QLatin1StringView("/bin"), QLatin1StringView("/sbin") })
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    return false;
}

bool canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".siftlab-probe-XXXXXX")));
    return probe.open(); // removed again when probe goes
}

} // namespace

QString handOffFolder(const QString& programFolder)
{
    if (!isSystemProgramFolder(programFolder) && canCreateFilesIn(programFolder))
        return programFolder;
    const QString perUser = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                .filePath(QStringLiteral("siftlab"));
    QDir().mkpath(perUser);
    return perUser;
}

} // namespace widgets
