// siftlab-cli grain: the grain analysis of a colour picture, its table as CSV on stdout.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "output/particle_table.h"

#include "analysis/grain_analysis.h"

#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "usage: siftlab-cli grain [--threshold T] [--min S] [--max S] [--background black|white] [--images DIR]\n"
      "                         [--results FILE] IN\n"
      "\n"
      "Finds and measures the kernels of the colour picture IN (24 bits; 4- and 8-bit pictures are\n"
      "converted) as the grain analysis does and prints the results table as CSV (header\n"
      "n,length,width,area,perimeter; whole pixels), one line per kernel in table order.\n"
      "\n"
      "  --threshold T        brightness threshold, 1..255 (default 45)\n"
      "  --min S              smallest kernel length kept, 0..100000 (default 50)\n"
      "  --max S              largest kernel length kept, 50..1000000 (default 100000), not below --min\n"
      "  --background B       black: kernels are brighter than T; white: darker than 255 - T\n"
      "                       (default: detected from the picture, as when the program opens it)\n"
      "  --images DIR         also write the length picture as DIR/length.bmp (24 bits; DIR is created\n"
      "                       when missing)\n"
      "  --results FILE       also write the results file, as \"Сохранить как...\" writes it\n"
      "\n"
      "Exit status: 0 (also when no kernel is kept: the table then has only its header), 2 on bad input.\n";

int runGrain(const std::vector<std::string>& args)
{
    const cli::ColourAnalysisArguments a = cli::parseColourAnalysis(args, { "--threshold", "--min", "--max" }, "grain");
    using P = sift::GrainParams;
    P params;
    for (const auto& [name, value] : a.own) {
        if (name == "--threshold")
            params.threshold = cli::wholeNumberOption(name, value, P::kMinThreshold, P::kMaxThreshold);
        else if (name == "--min")
            params.minSize = cli::wholeNumberOption(name, value, P::kMinMinSize, P::kMaxMinSize);
        else
            params.maxSize = cli::wholeNumberOption(name, value, P::kMinMaxSize, P::kMaxMaxSize);
    }
    if (params.minSize > params.maxSize)
        throw cli::UsageError { "--min " + std::to_string(params.minSize) + " больше --max "
            + std::to_string(params.maxSize) };
    const std::string& in = a.in;
    const sift::Picture picture = cli::loadColourPicture(in, "Нет изображения для ситоскопии зерна.");
    const sift::DisplayOptions display = cli::displayFor(picture, a.blackBackground);

    sift::GrainResult result;
    {
        cli::TerminalProgress progress(sift::kGrainCaption);
        result = sift::run(
            params, picture, display, progress, a.imagesDir ? sift::Drawing::Pictures : sift::Drawing::None);
    }
    if (result.outcome != sift::AnalysisOutcome::Done)
        throw std::runtime_error(in + ": " + sift::kNoResourcesMessage);

    if (a.imagesDir)
        cli::savePictureIn(result.lengthPicture, *a.imagesDir, "length.bmp");
    const sift::ResultsTable table = sift::particleResultsTable(result.rows, { .titlesWhenEmpty = true });
    if (a.resultsPath)
        cli::writeResultsFile(table, *a.resultsPath);
    std::cout << cli::particleCsv(table, "n,length,width,area,perimeter", 5) << std::flush;
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "grain",
    "measure the kernels of a colour picture (grain analysis), table as CSV",
    kUsage,
    runGrain,
});

} // namespace
