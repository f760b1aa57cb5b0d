#pragma once

// Writing an album: the numbered picture files and the HTML page that lists them.

#include "analysis/album.h"
#include "analysis/file_batch.h"

#include <string>
#include <vector>

namespace sift {

/// Pictures per table row: trunc(desktopWidth / (S + 25)), at least 1.
int albumPicturesPerRow(int desktopWidth, int size);

/// The HTML page listing img1 … imgN in rows of k cells, Windows-1251 with CR LF line ends.
std::string albumPage(int pictures, int perRow, AlbumFormat format);

/// Where a run writes: the images folder and, with a page, the page's file.
struct AlbumPlaces {
    std::string imagesFolder;
    std::string htmlFile;
};
AlbumPlaces albumPlaces(const AlbumParams& params, const std::string& currentFolder);

struct AlbumRunResult {
    BatchOutcome outcome = BatchOutcome::Done;
    int pictures = 0; ///< n: album pictures numbered (saved or with a JPEG failure)
    std::vector<std::string> messages; ///< message boxes shown during the run, in order
    std::string error; ///< Failed: the message of the error that ended the run
    std::string htmlFile; ///< the page written, empty when none was
    /// With params.autoMethod: the level of each file of a supported depth, in file order.
    std::vector<BatchFileLevel> levels;
};

/// The whole album over files, in order, on up to `workers` threads (the files written are the same
/// whatever the number). Pictures of an unsupported depth are skipped. The images folder is created
/// (one level) when missing; when that fails, the run ends with kAlbumFolderMessage and no page. A
/// stop ends the run after the current file's work: pictures saved stay, no page. A file that cannot
/// be read, a picture or a page that cannot be written ends the run as Failed (error names the file
/// and the reason).
/// progress and counter as for runBatch (analysis/batch_run.h). The pictures and the page are each
/// written whole or not at all (base/atomic_file.h): a failed write leaves the file as it was.
AlbumRunResult runAlbum(const std::vector<std::string>& files, const AlbumParams& params,
    const std::string& currentFolder, int workers, const StopToken& token, Progress& progress,
    const FileCounter& counter = {});

} // namespace sift
