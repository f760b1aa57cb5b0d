#pragma once

#include "workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace siftlab {

/// The folder of the source picture, where the save dialogs of results and exports start: the
/// results belong beside the picture they were measured on. Empty when there is no picture file
/// (nothing loaded, or a scan kept in memory under a bare name) or its folder is gone.
inline QString sourcePictureFolder(const Workspace& ws)
{
    if (ws.SourceFileName.isEmpty())
        return QString();
    const QFileInfo file(ws.SourceFileName);
    if (!file.isAbsolute())
        return QString();
    const QString folder = file.absolutePath();
    return QDir(folder).exists() ? folder : QString();
}

} // namespace siftlab
