// siftlab-cli album: every particle of colour pictures as a numbered square picture, with an HTML page.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "output/album_writer.h"

#include <filesystem>
#include <iostream>

namespace {

const char kUsage[]
    = "usage: siftlab-cli album [--level L] [--filter F] [--size S] [--format bmp|jpg] [--ratio Z]\n"
      "                         [--no-auto-contrast] [--page-width W] [--html FILE | --dir DIR] FILES...\n"
      "\n"
      "Cuts every particle out of the colour pictures FILES (BMP or JPEG; 4, 8 or 24 bits), turns it\n"
      "about its length chord, scales it to S x S pixels, writes its running number into the corner and\n"
      "saves it as img1, img2, ... (\"Альбом изображений\").\n"
      "\n"
      "  --level L          recognition level 1..255 (default 45): brighter pixels are particles\n"
      "  --filter F         perimeter filter 0..1000 (default 20)\n"
      "  --size S           side of the album pictures, 50..500 (default 100)\n"
      "  --format bmp|jpg   file format (default jpg)\n"
      "  --ratio Z          JPEG compression factor 0..100, quality 100 - Z (default 10)\n"
      "  --no-auto-contrast do not stretch each picture's brightness first\n"
      "  --page-width W     screen width the page's rows are laid out for (default 1024 pixels)\n"
      "  --html FILE        write the page FILE and the pictures into the folder \"images\" beside it\n"
      "                     (default: album.html and images/ in the current folder)\n"
      "  --dir DIR          write only the pictures, into DIR (created when missing, one level)\n"
      "\n"
      "Prints the number of pictures and the page written. Exit status: 0 with at least one picture,\n"
      "1 when none was made, 2 on bad input or when a file cannot be read or written.\n";

int runAlbumCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> rest;
    bool autoContrast = true;
    for (const std::string& a : args)
        if (a == "--no-auto-contrast")
            autoContrast = false;
        else
            rest.push_back(a);
    const cli::ParsedArguments parsed = cli::parseArguments(
        rest, { "--level", "--filter", "--size", "--format", "--ratio", "--page-width", "--html", "--dir" });
    sift::AlbumParams params;
    params.autoContrast = autoContrast;
    bool html = false, dir = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--level")
            params.level = cli::wholeNumberOption(name, value, 1, 255);
        else if (name == "--filter")
            params.filter = cli::wholeNumberOption(name, value, 0, 1000);
        else if (name == "--size")
            params.size = cli::wholeNumberOption(name, value, 50, 500);
        else if (name == "--ratio")
            params.compression = cli::wholeNumberOption(name, value, 0, 100);
        else if (name == "--page-width")
            params.desktopWidth = cli::wholeNumberOption(name, value, 1, 100000);
        else if (name == "--format") {
            if (value == "bmp")
                params.format = sift::AlbumFormat::Bmp;
            else if (value == "jpg" || value == "jpeg")
                params.format = sift::AlbumFormat::Jpeg;
            else
                throw cli::UsageError { "--format needs bmp or jpg, not '" + value + "'" };
        } else if (name == "--html") {
            html = true;
            params.htmlFile = value;
        } else {
            dir = true;
            params.html = false;
            params.folder = value;
        }
    }
    if (html && dir)
        throw cli::UsageError { "--html and --dir exclude each other" };
    if (parsed.files.empty())
        throw cli::UsageError { "expected one or more pictures (see siftlab-cli album --help)" };

    const int workers = sift::boundedWorkerCount(0, parsed.files.size(), std::size_t(64) << 20);
    sift::StopToken token;
    sift::AlbumRunResult result;
    {
        cli::TerminalProgress progress("album");
        result
            = sift::runAlbum(parsed.files, params, std::filesystem::current_path().string(), workers, token, progress);
    }
    for (const std::string& message : result.messages)
        std::cerr << "siftlab-cli album: " << message << "\n";
    if (result.outcome == sift::BatchOutcome::Failed) {
        std::cerr << "siftlab-cli album: " << result.error << "\n";
        return cli::kExitBadInput;
    }
    std::cout << "pictures," << result.pictures << "\n";
    if (!result.htmlFile.empty())
        std::cout << "page," << result.htmlFile << "\n";
    const bool folderFailed = !result.messages.empty() && result.messages.front() == sift::kAlbumFolderMessage;
    if (folderFailed)
        return cli::kExitBadInput;
    return result.pictures > 0 ? cli::kExitOk : cli::kExitNothingFound;
}

const cli::CommandRegistration registration({
    "album",
    "image album: every particle as a numbered square picture, with an HTML page",
    kUsage,
    runAlbumCommand,
});

} // namespace
