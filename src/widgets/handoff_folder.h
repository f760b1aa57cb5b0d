#pragma once

#include <QString>

namespace widgets {

/// The folder of the hand-off file data.tmp that siftlab writes for the histogram program, given
/// the folder the two programs are installed in (both programs ask with the same folder and so
/// agree). That folder itself when this user may create files in it and it is not a folder of the
/// system's programs (a build or a copied program folder: data.tmp beside the programs, as users
/// know it); otherwise, as for a program installed in /usr/bin (also when root runs it), the
/// per-user folder $XDG_DATA_HOME/siftlab (~/.local/share/siftlab), created when
/// missing. Whether files can be created is tried, not read from the permission bits, which say
/// little for root or on a read-only mount.
QString handOffFolder(const QString& programFolder);

} // namespace widgets
