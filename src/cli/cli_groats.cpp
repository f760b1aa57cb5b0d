// siftlab-cli groats: the groats analysis of a colour picture, its table as CSV on stdout.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "output/particle_table.h"

#include "analysis/groats_analysis.h"

#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "usage: siftlab-cli groats [--level T1] [--inner T2] [--filter F] [--background black|white]\n"
      "                          [--images DIR] [--results FILE] IN\n"
      "\n"
      "Finds and measures the particles of the colour picture IN (24 bits; 4- and 8-bit pictures are\n"
      "converted) as the groats analysis does, telling light from dark pixels inside them, and prints the\n"
      "results table as CSV (header n,length,width,area,perimeter,light_area; whole pixels).\n"
      "\n"
      "  --level T1           recognition level, 0..255 (default 45): particle pixels are brighter\n"
      "  --inner T2           inner level, T1 + 1..255 (default 70): light pixels are brighter still\n"
      "  --filter F           perimeter filter, 0..1000 (default 20)\n"
      "  --background B       black: particles are bright; white: they are dark and the levels count\n"
      "                       down from 255 (default: detected from the picture)\n"
      "  --images DIR         also write DIR/length.bmp (24 bits) and DIR/numbers.bmp (8 bits)\n"
      "  --results FILE       also write the results file, as \"Сохранить как...\" writes it\n"
      "\n"
      "Exit status: 0 with particles, 1 when there is none (\"Нет объектов для отображения!\"), 2 on bad\n"
      "input.\n";

int runGroats(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed
        = cli::parseArguments(args, { "--level", "--inner", "--filter", "--background", "--images", "--results" });
    using P = sift::GroatsParams;
    P params;
    std::optional<bool> blackBackground;
    std::optional<std::string> imagesDir;
    std::optional<std::string> resultsPath;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--level")
            params.level = cli::wholeNumberOption(name, value, P::kMinLevel, P::kMaxLevel);
        else if (name == "--inner")
            params.inner = cli::wholeNumberOption(name, value, P::kMinLevel, P::kMaxInner);
        else if (name == "--filter")
            params.filter = cli::wholeNumberOption(name, value, P::kMinFilter, P::kMaxFilter);
        else if (name == "--background")
            blackBackground = cli::blackBackgroundOption(value);
        else if (name == "--images")
            imagesDir = value;
        else
            resultsPath = value;
    }
    if (params.inner < P::innerMinimum(params.level))
        throw cli::UsageError { "--inner needs a whole number from " + std::to_string(P::innerMinimum(params.level))
            + " to 255 with --level " + std::to_string(params.level) + ", not " + std::to_string(params.inner) };
    if (parsed.files.size() != 1)
        throw cli::UsageError { "expected one picture IN (see siftlab-cli groats --help)" };
    const std::string& in = parsed.files[0];
    const sift::Picture picture = cli::loadColourPicture(in, "Нет изображения для ситоскопии крупы.");
    sift::DisplayOptions display;
    display.backgroundIsBlack = blackBackground.value_or(cli::detectedBlackBackground(picture));

    sift::GroatsResult result;
    {
        cli::TerminalProgress progress(sift::kGroatsCaption);
        result = sift::run(params, picture, display, progress);
    }
    switch (result.outcome) {
    case sift::AnalysisOutcome::Done:
        break;
    case sift::AnalysisOutcome::NothingFound:
        std::cerr << "siftlab-cli groats: " << sift::kNoObjectsMessage << "\n";
        return cli::kExitNothingFound;
    case sift::AnalysisOutcome::NoResources:
    case sift::AnalysisOutcome::Cancelled:
        throw std::runtime_error(in + ": " + sift::kNoResourcesMessage);
    }

    if (imagesDir) {
        cli::savePictureIn(result.lengthPicture, *imagesDir, "length.bmp");
        cli::savePictureIn(result.numbersPicture, *imagesDir, "numbers.bmp");
    }
    const sift::ResultsTable table = sift::particleTable(result.rows, true);
    if (resultsPath)
        cli::writeResultsFile(table, *resultsPath);
    std::cout << cli::particleCsv(table, "n,length,width,area,perimeter,light_area", 6) << std::flush;
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "groats",
    "measure the particles of a colour picture with their light area (groats analysis), table as CSV",
    kUsage,
    runGroats,
});

} // namespace
