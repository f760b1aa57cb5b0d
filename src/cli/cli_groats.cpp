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
    const cli::ColourAnalysisArguments a
        = cli::parseColourAnalysis(args, { "--level", "--inner", "--filter" }, "groats");
    using P = sift::GroatsParams;
    P params;
    for (const auto& [name, value] : a.own) {
        if (name == "--level")
            params.level = cli::wholeNumberOption(name, value, P::kMinLevel, P::kMaxLevel);
        else if (name == "--inner")
            params.inner = cli::wholeNumberOption(name, value, P::kMinLevel, P::kMaxInner);
        else
            params.filter = cli::wholeNumberOption(name, value, P::kMinFilter, P::kMaxFilter);
    }
    if (params.inner < P::innerMinimum(params.level))
        throw cli::UsageError { "--inner: при --level " + std::to_string(params.level) + " нужно целое число от "
            + std::to_string(P::innerMinimum(params.level)) + " до 255, а не " + std::to_string(params.inner) };
    const std::string& in = a.in;
    const sift::Picture picture = cli::loadColourPicture(in, "Нет изображения для ситоскопии крупы.");
    const sift::DisplayOptions display = cli::displayFor(picture, a.blackBackground);

    sift::GroatsResult result;
    {
        cli::TerminalProgress progress(sift::kGroatsCaption);
        result = sift::run(
            params, picture, display, progress, a.imagesDir ? sift::Drawing::Pictures : sift::Drawing::None);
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

    if (a.imagesDir) {
        cli::savePictureIn(result.lengthPicture, *a.imagesDir, "length.bmp");
        cli::savePictureIn(result.numbersPicture, *a.imagesDir, "numbers.bmp");
    }
    const sift::ResultsTable table
        = sift::particleResultsTable(result.rows, { .lightColumn = true, .titlesWhenEmpty = true });
    if (a.resultsPath)
        cli::writeResultsFile(table, *a.resultsPath);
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
