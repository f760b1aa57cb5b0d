#pragma once

#include <QString>

#include <functional>

namespace siftlab {

/// Starting other programs from siftlab: a program by its absolute path, detached (the histogram
/// program), and a file in the program associated with its type (an export opened at once).
/// Tests replace both actions to record the calls instead of starting anything.
class ProgramLauncher {
public:
    /// Gets the absolute path of a program (or of a file to open); returns whether it started.
    using Action = std::function<bool(const QString& path)>;

    /// Starts the program at an absolute path without waiting for it, its working folder the
    /// program's own. A relative path is refused (false), so no search of PATH ever happens.
    static bool startDetached(const QString& program);
    /// Opens a file with the desktop's associated program; false when none could be started.
    static bool openWithAssociatedProgram(const QString& file);

    /// Replaces startDetached and returns the previous replacement; an empty action restores
    /// the real start.
    static Action setStarter(Action starter);
    /// Replaces openWithAssociatedProgram likewise.
    static Action setOpener(Action opener);

    /// The folder of the two programs: siftlab writes the hand-off file data.tmp there, deletes
    /// it at exit and starts the histogram program from there. The folder of this executable
    /// unless set (an empty folder brings that back); each window test gives its run a folder of
    /// its own, so that tests can run side by side.
    static QString programFolder();
    static void setProgramFolder(const QString& folder);
};

} // namespace siftlab
