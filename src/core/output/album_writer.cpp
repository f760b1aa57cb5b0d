/*
 * Writes an image album: numbered picture files in an images folder and, optionally, an HTML page
 * that shows them in a table. albumPlaces chooses the images folder and the page path. runAlbum
 * loads each file and builds its album pictures in the work step, which may run on several
 * threads. The consume step then numbers and saves those pictures into the images folder in file
 * order. Once every file is handled, albumPage builds the table for img1 … imgN and the page is
 * written. The running count in result.pictures numbers pictures across all files, and the
 * processed and folderFailed flags decide whether a page is written.
 */
#include "output/album_writer.h"

#include "analysis/batch_picture.h"
#include "base/image_error.h"
#include "imaging/picture_io.h"
#include "output/cp1251.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sift {

namespace fs = std::filesystem;

int albumPicturesPerRow(int desktopWidth, int size)
{
    // Each cell takes the picture size plus 25 pixels. For example, a width of 1024 with size 150
    // gives 1024 / 175 = 5 per row; a size wider than the desktop gives 0, which is raised to 1.
    return std::max(1, desktopWidth / (size + 25));
}

std::string albumPage(int pictures, int perRow, AlbumFormat format)
{
    const char* ext = format == AlbumFormat::Jpeg ? "jpg" : "bmp";
    std::string page;
    auto line = [&](const std::string& text) { page += text + "\r\n"; };
    line("<HTML>");
    line("<HEAD>");
    line("<meta name=vs_targetSchema content=\"HTML 4.0\">");
    line("<TITLE>Альбом изображений</TITLE>");
    line("<META NAME=\"GENERATOR\" Content=\"Siftlab 1.2\">");
    line("<META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=Windows-1251\">");
    line("</HEAD>");
    line("<BODY leftmargin=\"10\" rightmargin=\"10\" topmargin=\"10\" bottommargin=\"10\" bgcolor=\"#f5f5f5\">");
    line("<TABLE BORDER=\"0\" CELLSPACING=\"10\" CELLPADDING=\"0\" align=\"center\">");
    // The do-while always emits at least one row, even for zero pictures, and the last row is
    // padded with empty cells. For example, 7 pictures at 3 per row give rows 1–3, 4–6, then 7
    // followed by two empty cells, and the loop ends with i at 9.
    int i = 0;
    do {
        line("<TR>");
        for (int cell = 0; cell < perRow; ++cell) {
            ++i;
            if (i <= pictures)
                line("<TD align=\"center\" valign=\"top\"><img src=\"images\\img" + std::to_string(i) + "." + ext
                    + "\" border=\"0\"></TD>");
            else
                line("<TD align=\"center\" valign=\"top\"></TD>");
        }
        line("</TR>");
    } while (i < pictures);
    line("</TABLE></BODY></HTML>");
    // The page is assembled as UTF-8, since it holds a Cyrillic title, and is converted here so
    // its bytes match the Windows-1251 charset it declares.
    return toCp1251(page);
}

AlbumPlaces albumPlaces(const AlbumParams& params, const std::string& currentFolder)
{
    AlbumPlaces places;
    if (!params.html) {
        // Without a page, only the images folder matters: the given folder, or an "Album"
        // subfolder of the current folder.
        places.imagesFolder = params.folder.empty() ? (fs::path(currentFolder) / "Album").string() : params.folder;
        return places;
    }
    if (params.htmlFile.empty()) {
        places.imagesFolder = (fs::path(currentFolder) / "images").string();
        places.htmlFile = (fs::path(currentFolder) / "album.html").string();
    } else {
        // A bare file name lies in the current folder (never in the root).
        fs::path folder = fs::path(params.htmlFile).parent_path();
        // A bare name such as "album.html" has an empty parent path, so its images go under the
        // current folder.
        if (folder.empty())
            folder = currentFolder;
        places.imagesFolder = (folder / "images").string();
        places.htmlFile = params.htmlFile;
    }
    return places;
}

namespace {

// Creates the images folder when missing, one level only (its parent must exist).
bool ensureFolder(const std::string& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // A path that exists as something other than a folder also fails here, since create_directory
    // cannot make it.
    return fs::create_directory(folder, ec) && !ec;
}

} // namespace

AlbumRunResult runAlbum(const std::vector<std::string>& files, const AlbumParams& params,
    const std::string& currentFolder, int workers, const StopToken& token, Progress& progress,
    const FileCounter& counter)
{
    AlbumRunResult result;
    ProgressRun run(progress, 100);
    const BatchReadBufferRelease releaseBuffer;
    const AlbumPlaces places = albumPlaces(params, currentFolder);
    const std::size_t count = files.size();
    // Per-file progress is shown concurrently only when several workers share more than one file.
    FilesProgress bar(progress, count, workers > 1 && count > 1);
    bool processed = false;
    bool folderFailed = false;
    // A stop from either the caller's token or the progress bar cancels the run.
    const StopCheck cancelled = [&] { return token.stopRequested() || bar.stopAsked(); };

    // A file's album pictures, or nothing when its depth is not supported.
    struct Item {
        std::optional<std::vector<Picture>> pictures;
        std::optional<int> level;
    };
    // A file whose load yields no picture gives an empty Item, which consume treats as skipped.
    const std::function<Item(std::size_t, const StopCheck&)> work = [&](std::size_t i, const StopCheck& stopped) {
        std::optional<Picture> picture = namingFile(files[i], [&] { return loadColourBatchPicture(files[i]); });
        if (!picture)
            return Item {};
        FilesProgress::File fileProgress(bar, i, stopped);
        Item item;
        // albumPictures fills item.level alongside the pictures; consume records that level only
        // when the method is automatic.
        item.pictures = albumPictures(*picture, params, fileProgress, &item.level);
        return item;
    };
    const std::function<bool(std::size_t, Item &&)> consume = [&](std::size_t i, Item&& item) {
        std::optional<std::vector<Picture>>& pictures = item.pictures;
        auto next = [&] {
            bar.fileDone(i);
            // The counter announces the next file one-based. For example, after file i = 0 of 3 it
            // gets (2, 3); the last file and a cancelled run announce nothing.
            if (counter && i + 1 < count && !cancelled())
                counter(i + 2, count);
            return !cancelled();
        };
        if (!pictures)
            return next();
        // A stop seen here means the work may have been cut short, so neither the pictures nor the
        // level are kept.
        if (cancelled())
            return false; // the file's work was cut short: its pictures are not saved
        if (params.autoMethod)
            result.levels.push_back({ i, item.level });
        // The folder is checked only when a file has pictures to save, so a run that saves nothing
        // creates no folder.
        if (!ensureFolder(places.imagesFolder)) {
            result.messages.push_back(kAlbumFolderMessage);
            folderFailed = true;
            return false;
        }
        for (Picture& q : *pictures) {
            ++result.pictures;
            // The number continues across files and is counted before saving, so a picture whose
            // JPEG write fails still takes its number.
            drawAlbumNumber(q, result.pictures);
            const fs::path name = fs::path(places.imagesFolder)
                / ("img" + std::to_string(result.pictures) + (params.format == AlbumFormat::Jpeg ? ".jpg" : ".bmp"));
            if (params.format == AlbumFormat::Bmp) {
                saveBmp(q, name.string());
            } else {
                // A picture that cannot be written ends the run with one message naming the file and
                // the reason: the next ones would fail alike (a full disk, a folder turned read-only).
                try {
                    // The quality is 100 minus the compression; for example, a compression of 25
                    // saves at quality 75.
                    saveJpeg(q, name.string(), 100 - params.compression);
                } catch (const std::exception& e) {
                    throw ImageError(std::string(kAlbumJpegMessage) + " " + e.what());
                }
            }
        }
        // processed is set only after all of a file's pictures are saved, and it is what allows
        // the page to be written later.
        processed = true;
        return next();
    };
    if (counter && count > 0)
        counter(1, count);
    try {
        // An exception from loading, building or saving, including the wrapped JPEG error, ends
        // the run as Failed with its message.
        runOrdered<Item>(count, workers, cancelled, work, consume, [&] { bar.report(); });
    } catch (const std::exception& e) {
        result.outcome = BatchOutcome::Failed;
        result.error = e.what();
        return result;
    }
    if (cancelled()) {
        result.outcome = BatchOutcome::Cancelled;
        return result;
    }
    // A folder failure keeps the Done outcome; the failure is reported through the message added
    // in consume, and no page is written.
    if (folderFailed)
        return result;
    // The page lists exactly result.pictures images, laid out with the row width derived from the
    // desktop width and picture size.
    if (params.html && processed) {
        const std::string page
            = albumPage(result.pictures, albumPicturesPerRow(params.desktopWidth, params.size), params.format);
        try {
            writeFileBytes(places.htmlFile, std::vector<uint8_t>(page.begin(), page.end()));
        } catch (const std::exception& e) {
            result.outcome = BatchOutcome::Failed;
            result.error = e.what();
            return result;
        }
        // htmlFile is set only after the page is written, so it stays empty on a failure or when
        // no page is produced.
        result.htmlFile = places.htmlFile;
    }
    return result;
}

} // namespace sift
