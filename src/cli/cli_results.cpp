/*
 * Shared helpers for the analysis commands. They write particle tables as CSV or results files,
 * save pictures into directories, and load pictures as 24-bit colour. They also parse the common
 * command line of the colour analyses, choose and report automatic threshold levels, and pick
 * display options. User-facing problems are raised as UsageError, so callers need no checks of
 * their own.
 */
#include "cli_results.h"

#include "cli_options.h"
#include "command.h"

#include "analysis/grain_analysis.h"
#include "base/atomic_file.h"
#include "imaging/picture_io.h"
#include "output/results_writer.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace cli {

std::string particleCsv(const sift::ResultsTable& table, const std::string& header, int columns)
{
    std::string csv = header + "\n";
    // Table row 0 is never written; the caller's header line takes its place.
    for (int row = 1; row < table.rowCount(); ++row) {
        if (table.cell(0, row).empty())
            continue; // the empty row of a table without results
        for (int col = 0; col < columns; ++col) {
            csv += table.cell(col, row);
            // A comma goes between cells and a newline after the last one, so each kept row yields
            // exactly `columns` fields.
            csv += col + 1 < columns ? ',' : '\n';
        }
    }
    return csv;
}

void writeResultsFile(const sift::ResultsTable& table, const std::string& path)
{
    // Whole or not at all: a torn results file would read back as fewer particles.
    sift::writeFileAtomically(path, sift::resultsFileContent(table, sift::ResultsFileOptions {}));
}

void savePictureIn(const sift::Picture& picture, const std::string& dir, const std::string& name)
{
    // create_directories does nothing when DIR already exists, so saving repeatedly into one
    // directory works.
    std::filesystem::create_directories(dir);
    sift::saveBmp(picture, (std::filesystem::path(dir) / name).string());
}

sift::Picture loadColourPicture(const std::string& in, const std::string& emptyMessage)
{
    sift::Picture picture = sift::loadPicture(in);
    if (picture.empty())
        throw UsageError { in + ": " + emptyMessage };
    // 4- and 8-bit pictures are converted to 24 bits. Every other format, and an empty picture, is
    // refused with a message naming the file.
    switch (picture.format()) {
    case sift::PixelFormat::Bit24:
        return picture;
    case sift::PixelFormat::Bit4:
    case sift::PixelFormat::Bit8:
        return picture.toBit24();
    default:
        throw UsageError { in + ": " + sift::kColourNeededMessage };
    }
}

ColourAnalysisArguments parseColourAnalysis(
    const std::vector<std::string>& args, std::vector<std::string> ownOptions, const std::string& command)
{
    // The shared valued options are appended so that parseArguments accepts them beside the
    // command's own; ownOptions is taken by value for this.
    for (const char* shared : { "--background", "--images", "--results", "--auto" })
        ownOptions.push_back(shared);
    std::vector<std::string> rest = args;
    ColourAnalysisArguments a;
    // --separate carries no value, so it is removed from rest before parseArguments, which is
    // given only valued option names.
    a.separate = takeFlag(rest, "--separate");
    const ParsedArguments parsed = parseArguments(rest, ownOptions);
    for (const auto& [name, value] : parsed.options) {
        if (name == "--background")
            a.blackBackground = blackBackgroundOption(value);
        else if (name == "--images")
            a.imagesDir = value;
        else if (name == "--results")
            a.resultsPath = value;
        else if (name == "--auto") {
            a.autoMethod = sift::autoThresholdMethodNamed(value);
            if (!a.autoMethod)
                throw UsageError { "--auto: нужно otsu, triangle или valley, а не " + value };
        } else
            a.own.emplace_back(name, value);
    }
    if (parsed.files.size() != 1)
        throw UsageError { "нужен один файл изображения IN (см. siftlab-cli " + command + " --help)" };
    a.in = parsed.files[0];
    return a;
}

sift::AutoThresholdMethod autoMethodOption(const std::string& value)
{
    const std::optional<sift::AutoThresholdMethod> method = sift::autoThresholdMethodNamed(value);
    if (!method)
        throw UsageError { "--auto: нужно otsu, triangle или valley, а не " + value };
    return *method;
}

void reportFileLevels(const std::string& command, const std::vector<std::string>& files,
    const std::vector<sift::BatchFileLevel>& levels, sift::AutoThresholdMethod method, int offset,
    const std::string& missing)
{
    for (const sift::BatchFileLevel& l : levels) {
        std::cerr << "siftlab-cli " << command << ": " << files[l.file] << ": уровень ";
        // l.file indexes files, so each line names the picture its level came from.
        if (!l.level)
            std::cerr << "не найден по гистограмме яркости (" << sift::autoThresholdMethodTitle(method) << "), "
                      << missing << "\n";
        else if (offset == 0)
            std::cerr << sift::autoThresholdMethodTitle(method) << ": " << *l.level << "\n";
        else
            std::cerr << sift::autoThresholdMethodTitle(method) << ": " << *l.level << ", порог " << *l.level + offset
                      << "\n";
    }
}

int autoAnalysisLevel(const sift::Picture& picture, sift::AutoThresholdMethod method, bool blackBackground,
    const std::string& command, int lowest, int highest)
{
    const std::optional<int> split = sift::autoLevel(picture, method);
    if (!split)
        throw UsageError { std::string("уровень не найден по гистограмме яркости (")
            + sift::autoThresholdMethodTitle(method) + ")" };
    // The split becomes the level, then is clamped. For example, a split of 100 gives 100 on black
    // and 254 - 100 = 154 on white, which is then kept within lowest .. highest.
    const int level = std::clamp(blackBackground ? *split : 254 - *split, lowest, highest);
    std::cerr << "siftlab-cli " << command << ": уровень " << sift::autoThresholdMethodTitle(method) << ": " << *split
              << ", порог " << level << "\n";
    return level;
}

sift::DisplayOptions displayFor(const sift::Picture& picture, std::optional<bool> blackBackground)
{
    sift::DisplayOptions display;
    // A background given on the command line wins; only without one is the detected background
    // used.
    display.backgroundIsBlack = blackBackground.value_or(detectedBlackBackground(picture));
    return display;
}

} // namespace cli
