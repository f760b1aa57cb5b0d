// siftlab-cli flour: the flour analysis of a 1-bit picture, its table as CSV on stdout.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/flour_analysis.h"
#include "analysis/particle_separation.h"
#include "base/atomic_file.h"
#include "imaging/picture_io.h"
#include "output/comparison_writer.h"
#include "output/particle_table.h"
#include "output/results_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

const char kUsage[]
    = "usage: siftlab-cli flour [--filter F] [--background black|white] [--images DIR]\n"
      "                         [--results FILE [--comparison] [--dpi N]] [--measures standard|extended] [--separate] "
      "IN.bmp\n"
      "\n"
      "Finds, measures and numbers the particles of the 1-bit picture IN as the flour analysis does and\n"
      "prints the results table as CSV (header n,length,width,area,perimeter; whole pixels), one line per\n"
      "particle in table order.\n"
      "\n"
      "  --filter F           perimeter filter, 0..100 (default 10): a particle is measured only when its\n"
      "                       contour has at least F points\n"
      "  --background B       black: the white pixels are particles; white: the black pixels are\n"
      "                       (default: detected from the picture, as when the program opens it)\n"
      "  --images DIR         also write the length and numbers pictures as DIR/length.bmp and\n"
      "                       DIR/numbers.bmp (8 bits; DIR is created when missing)\n"
      "  --results FILE       also write the results file, as \"Сохранить как...\" writes it\n"
      "  --comparison         write FILE as a comparison file for the histogram program's\n"
      "                       \"Сравнить...\": a first line \"DPI COLUMNS\", then the same records\n"
      "  --dpi N              the scan resolution of that first line, 1..32767 (default: the\n"
      "                       picture's own, 600 when it has none)\n"
      "  --measures extended  add the columns ecd,feret_max,feret_min,perimeter_est,circularity,aspect:\n"
      "                       equivalent circle diameter, largest and smallest Feret diameter and\n"
      "                       perimeter estimated true to size (pixels, 3 decimals), 4 pi A / P^2 and\n"
      "                       feret_min / feret_max (the results file and pictures stay as they are)\n"
      "  --separate           separate touching particles before the analysis: the exact distance of\n"
      "                       each particle pixel to the background, markers from its maxima that rise\n"
      "                       at least 1 px above their pass, a watershed within the particles, and a cut\n"
      "                       only where the neck is under 0.7 of both sides' widths; the separated\n"
      "                       particles are measured as any other, and the cut lines are drawn in\n"
      "                       magenta in the length picture\n"
      "\n"
      "Exit status: 0 with particles, 1 when there is none (\"Нет объектов для отображения!\"), 2 on bad\n"
      "input.\n";

void writeResultsFile(const sift::ResultsTable& table, const std::string& path, std::optional<int> comparisonDpi)
{
    // The whole results file or the old one: a full disk never leaves a fragment to be read later.
    const std::string content = comparisonDpi ? sift::comparisonFileContent(table, {}, *comparisonDpi)
                                              : sift::resultsFileContent(table, sift::ResultsFileOptions {});
    sift::writeFileAtomically(path, content);
}

int runFlour(const std::vector<std::string>& args)
{
    // --comparison is the one option without a value.
    std::vector<std::string> valued;
    std::vector<std::string> rest = args;
    const bool separate = cli::takeFlag(rest, "--separate");
    std::copy_if(
        rest.begin(), rest.end(), std::back_inserter(valued), [](const std::string& a) { return a != "--comparison"; });
    const bool comparison = valued.size() != rest.size();
    const cli::ParsedArguments parsed
        = cli::parseArguments(valued, { "--filter", "--background", "--images", "--results", "--dpi", "--measures" });
    sift::Measures measures = sift::Measures::Standard;
    sift::FlourParams params;
    std::optional<bool> blackBackground;
    std::optional<std::string> imagesDir;
    std::optional<std::string> resultsPath;
    std::optional<int> dpi;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--filter")
            params.filter
                = cli::wholeNumberOption(name, value, sift::FlourParams::kMinFilter, sift::FlourParams::kMaxFilter);
        else if (name == "--background")
            blackBackground = cli::blackBackgroundOption(value);
        else if (name == "--images")
            imagesDir = value;
        else if (name == "--dpi")
            dpi = cli::wholeNumberOption(name, value, 1, 32767);
        else if (name == "--measures")
            measures = cli::measuresOption(value);
        else
            resultsPath = value;
    }
    if (comparison && !resultsPath)
        throw cli::UsageError { "--comparison требует --results" };
    if (dpi && !comparison)
        throw cli::UsageError { "--dpi требует --comparison" };
    if (parsed.files.size() != 1)
        throw cli::UsageError { "нужен один файл изображения IN.bmp (см. siftlab-cli flour --help)" };
    const std::string& in = parsed.files[0];

    const sift::Picture picture = sift::loadPicture(in);
    if (picture.empty())
        throw cli::UsageError { in + ": Нет изображения." };
    if (picture.format() != sift::PixelFormat::Bit1)
        throw cli::UsageError { in + ": " + sift::kNotBinaryMessage + " (сначала выполните бинаризацию)" };
    sift::DisplayOptions display;
    display.backgroundIsBlack = blackBackground.value_or(cli::detectedBlackBackground(picture));

    sift::FlourResult result;
    {
        cli::TerminalProgress progress(sift::kFlourCaption);
        const std::optional<sift::SeparatedPicture> separated
            = separate ? std::optional(sift::separatedCopy(picture, display.backgroundIsBlack)) : std::nullopt;
        result = sift::run(params, separated ? separated->picture : picture, display, progress,
            imagesDir ? sift::Drawing::Pictures : sift::Drawing::None, measures);
        if (separated)
            sift::drawCuts(result.lengthPicture, separated->cuts);
    }
    switch (result.outcome) {
    case sift::AnalysisOutcome::Done:
        break;
    case sift::AnalysisOutcome::NothingFound:
        std::cerr << "siftlab-cli flour: " << sift::kNoObjectsMessage << "\n";
        return cli::kExitNothingFound;
    case sift::AnalysisOutcome::NoResources:
    case sift::AnalysisOutcome::Cancelled:
        throw std::runtime_error(in + ": " + sift::kNoResourcesMessage);
    }

    if (imagesDir) {
        std::filesystem::create_directories(*imagesDir);
        sift::saveBmp(result.lengthPicture, (std::filesystem::path(*imagesDir) / "length.bmp").string());
        sift::saveBmp(result.numbersPicture, (std::filesystem::path(*imagesDir) / "numbers.bmp").string());
    }
    const sift::ResultsTable table = sift::particleResultsTable(result.particles);
    if (resultsPath) {
        std::optional<int> comparisonDpi;
        if (comparison)
            comparisonDpi = dpi.value_or(picture.dpiY() >= 1 && picture.dpiY() <= 32767 ? picture.dpiY() : 600);
        writeResultsFile(table, *resultsPath, comparisonDpi);
    }

    const bool extended = measures == sift::Measures::Extended;
    std::string csv
        = std::string("n,length,width,area,perimeter") + (extended ? cli::kExtendedMeasuresHeader : "") + "\n";
    for (int row = 1; row < table.rowCount(); ++row) {
        for (int col = 0; col < 5; ++col) {
            csv += table.cell(col, row);
            if (col < 4)
                csv += ',';
        }
        if (extended)
            cli::appendExtendedMeasures(csv, result.shapes[std::size_t(row - 1)]);
        csv += '\n';
    }
    std::cout << csv << std::flush;
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "flour",
    "measure the particles of a 1-bit picture (flour analysis), table as CSV",
    kUsage,
    runFlour,
});

} // namespace
