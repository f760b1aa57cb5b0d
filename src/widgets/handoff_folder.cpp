#include "widgets/handoff_folder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace widgets {

namespace {

bool canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".siftlab-probe-XXXXXX")));
    return probe.open(); // removed again when probe goes
}

} // namespace

QString handOffFolder(const QString& programFolder)
{
    if (canCreateFilesIn(programFolder))
        return programFolder;
    const QString perUser = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                .filePath(QStringLiteral("siftlab"));
    QDir().mkpath(perUser);
    return perUser;
}

} // namespace widgets
