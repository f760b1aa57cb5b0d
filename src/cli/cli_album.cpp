// siftlab-cli album: every particle of colour pictures as a numbered square picture, with an HTML page.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "analysis/batch_run.h"
#include "output/album_writer.h"

#include <filesystem>
#include <iostream>

namespace {

// Runs the album command: the two options without a value are pulled out first, the rest goes to
// cli::parseArguments with the names of the valued options, and the results fill a
// sift::AlbumParams. After conflicting or missing input is rejected, the worker count is sized and
// sift::runAlbum is called while a TerminalProgress follows the current file. Per-file automatic
// levels and run messages then go to stderr, the picture count and page path go to stdout as
// comma-separated lines, and the outcome becomes the exit code.
const char kUsage[]
    = "Использование: siftlab-cli album [--level L|--auto M] [--filter F] [--size S] [--format bmp|jpg] [--ratio Z]\n"
      "                                 [--no-auto-contrast] [--separate] [--page-width W] [--jobs N]\n"
      "                                 [--html ФАЙЛ | --dir ПАПКА] ФАЙЛЫ...\n"
      "\n"
      "Вырезает каждую частицу цветных рисунков ФАЙЛЫ (BMP или JPEG; 4, 8 или 24 бита), поворачивает её\n"
      "по хорде длины, масштабирует до S x S пикселей, пишет в угол её номер и сохраняет как img1, img2,\n"
      "... (\"Альбом изображений\").\n"
      "\n"
      "  --level L          уровень распознавания 1..255 (по умолчанию 45): частицы - пиксели ярче\n"
      "  --auto M           уровень каждого рисунка по его гистограмме яркости (после автоконтраста):\n"
      "                     otsu, triangle или valley; уровень каждого рисунка - на stderr\n"
      "  --filter F         фильтр по периметру 0..1000 (по умолчанию 20)\n"
      "  --size S           размер изображений 50..500 (по умолчанию 100)\n"
      "  --format bmp|jpg   формат файлов (по умолчанию jpg)\n"
      "  --ratio Z          коэффициент сжатия JPEG 0..100, качество 100 - Z (по умолчанию 10)\n"
      "  --no-auto-contrast без автоконтраста рисунков\n"
      "  --separate         разделять соприкасающиеся частицы (по перешейку, который явно уже обеих\n"
      "                     частиц) перед вырезанием\n"
      "  --page-width W     ширина экрана, по которой строится таблица страницы (по умолчанию 1024)\n"
      "  --jobs N           сколько рисунков обрабатывать одновременно (по умолчанию по числу ядер, в\n"
      "                     пределах свободной памяти); файлы от N не зависят\n"
      "  --html ФАЙЛ        записать страницу ФАЙЛ и изображения в папку \"images\" рядом с ней\n"
      "                     (по умолчанию album.html и images/ в текущей папке)\n"
      "  --dir ПАПКА        записать только изображения в ПАПКУ (создаётся, если её нет, на один уровень)\n"
      "\n"
      "Выводит число изображений и записанную страницу. Код выхода: 0 - есть хотя бы одно изображение,\n"
      "1 - ни одного, 2 - ошибка в параметрах или файл не читается или не записывается.\n";

int runAlbumCommand(const std::vector<std::string>& args)
{
    // The two options without a value are taken out here, so parseArguments only sees the rest,
    // files included.
    std::vector<std::string> rest;
    bool autoContrast = true;
    bool separate = false;
    for (const std::string& a : args)
        if (a == "--no-auto-contrast")
            autoContrast = false;
        else if (a == "--separate")
            separate = true;
        else
            rest.push_back(a);
    const cli::ParsedArguments parsed = cli::parseArguments(rest,
        { "--level", "--auto", "--filter", "--size", "--format", "--ratio", "--page-width", "--jobs", "--html",
            "--dir" });
    sift::AlbumParams params;
    params.autoContrast = autoContrast;
    params.separate = separate;
    bool html = false, dir = false;
    int jobs = 0;
    // This only records whether --level was written, so the default level in params never clashes
    // with --auto.
    bool levelGiven = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--level") {
            levelGiven = true;
            params.level = cli::wholeNumberOption(name, value, 1, 255);
        } else if (name == "--auto")
            params.autoMethod = cli::autoMethodOption(value);
        else if (name == "--filter")
            params.filter = cli::wholeNumberOption(name, value, 0, 1000);
        else if (name == "--size")
            params.size = cli::wholeNumberOption(name, value, 50, 500);
        else if (name == "--ratio")
            params.compression = cli::wholeNumberOption(name, value, 0, 100);
        else if (name == "--page-width")
            params.desktopWidth = cli::wholeNumberOption(name, value, 1, 100000);
        else if (name == "--jobs")
            jobs = cli::wholeNumberOption(name, value, 1, 1024);
        else if (name == "--format") {
            // Both jpg and jpeg select JPEG; any other value stops the command with a usage error.
            if (value == "bmp")
                params.format = sift::AlbumFormat::Bmp;
            else if (value == "jpg" || value == "jpeg")
                params.format = sift::AlbumFormat::Jpeg;
            else
                throw cli::UsageError { "--format: нужно bmp или jpg, а не «" + value + "»" };
        } else if (name == "--html") {
            html = true;
            params.htmlFile = value;
        } else {
            dir = true;
            params.html = false;
            params.folder = value;
        }
    }
    if (params.autoMethod && levelGiven)
        throw cli::UsageError { "--auto и --level вместе не задаются" };
    // html and dir record which option was written, because params alone cannot tell an explicit
    // --html from the default page.
    if (html && dir)
        throw cli::UsageError { "--html и --dir нельзя указывать вместе" };
    if (parsed.files.empty())
        throw cli::UsageError { "не указаны рисунки (см. siftlab-cli album --help)" };

    // jobs stays 0 only when --jobs is absent, since the option accepts 1..1024;
    // boundedWorkerCount also gets the file count and the working bytes estimated for the files.
    const int workers = sift::boundedWorkerCount(jobs, parsed.files.size(), sift::batchWorkingBytes(parsed.files));
    sift::StopToken token;
    sift::AlbumRunResult result;
    {
        cli::TerminalProgress progress("album");
        // The callback moves the progress display to each file number out of the total as runAlbum
        // reports it.
        result = sift::runAlbum(parsed.files, params, std::filesystem::current_path().string(), workers, token,
            progress, [&](std::size_t number, std::size_t count) { progress.setFile(number, count); });
    }
    if (params.autoMethod)
        cli::reportFileLevels("album", parsed.files, result.levels, *params.autoMethod, 0, "изображений нет");
    for (const std::string& message : result.messages)
        std::cerr << "siftlab-cli album: " << message << "\n";
    // A failed run prints its error after the messages and exits with the bad-input code, without
    // the count lines.
    if (result.outcome == sift::BatchOutcome::Failed) {
        std::cerr << "siftlab-cli album: " << result.error << "\n";
        return cli::kExitBadInput;
    }
    std::cout << "pictures," << result.pictures << "\n";
    if (!result.htmlFile.empty())
        std::cout << "page," << result.htmlFile << "\n";
    // When the first message is kAlbumFolderMessage, the count and page are still printed, but the
    // exit code is the bad-input one even if pictures were made.
    const bool folderFailed = !result.messages.empty() && result.messages.front() == sift::kAlbumFolderMessage;
    if (folderFailed)
        return cli::kExitBadInput;
    return result.pictures > 0 ? cli::kExitOk : cli::kExitNothingFound;
}

// Built during static initialization, this hands the name, summary, usage text and handler to
// CommandRegistration.
const cli::CommandRegistration registration({
    "album",
    "альбом изображений: каждая частица - пронумерованный квадратный рисунок, со страницей HTML",
    kUsage,
    runAlbumCommand,
});

} // namespace
