// siftlab-cli grain: the grain analysis of a colour picture, its table as CSV on stdout.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "output/particle_table.h"

#include "analysis/particle_separation.h"

#include "analysis/grain_analysis.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli grain [--threshold T|--auto M] [--min S] [--max S] [--background black|white]\n"
      "                                 [--images DIR] [--results FILE] [--separate] IN\n"
      "\n"
      "Находит и измеряет зёрна цветного рисунка IN (24 бит; рисунки 4 и 8 бит переводятся), как\n"
      "ситоскопия зерна, и выводит таблицу результатов в виде CSV (заголовок n,length,width,area,perimeter;\n"
      "целые пикселы), строка на зерно в порядке таблицы.\n"
      "\n"
      "  --threshold T        порог яркости, 1..255 (по умолчанию 45)\n"
      "  --min S              наименьшая длина оставляемого зерна, 0..100000 (по умолчанию 50)\n"
      "  --max S              наибольшая длина оставляемого зерна, 50..1000000 (по умолчанию 100000), не\n"
      "                       меньше --min\n"
      "  --auto M             T по гистограмме яркости рисунка: otsu, triangle или valley (разбиение и T\n"
      "                       выводятся в stderr)\n"
      "  --background B       black: зёрна ярче T; white: темнее 255 - T (по умолчанию определяется по\n"
      "                       рисунку, как при открытии в программе)\n"
      "  --images DIR         также записать рисунок длин в DIR/length.bmp (24 бит; DIR создаётся, если\n"
      "                       его нет)\n"
      "  --results FILE       также записать файл результатов, как его пишет \"Сохранить как...\"\n"
      "  --separate           разделить соприкасающиеся частицы перед анализом (карта расстояний,\n"
      "                       маркеры по её максимумам, водораздел; разрез только поперёк явного\n"
      "                       сужения); линии разрезов рисуются пурпурным на рисунке длин\n"
      "\n"
      "Код выхода: 0 (также если не осталось ни одного зерна: тогда в таблице только заголовок); 2 при\n"
      "неверных данных.\n";

// parseColourAnalysis takes the options shared by the colour commands and leaves in a.own only
// --threshold, --min and --max. The flow then loads the picture, settles the threshold, optionally
// separates particles, runs the analysis and writes the CSV.
int runGrain(const std::vector<std::string>& args)
{
    const cli::ColourAnalysisArguments a = cli::parseColourAnalysis(args, { "--threshold", "--min", "--max" }, "grain");
    using P = sift::GrainParams;
    P params;
    // a.own can only hold the three names passed above, so the final else is --max; a later repeat
    // of an option overwrites the earlier one.
    for (const auto& [name, value] : a.own) {
        if (name == "--threshold")
            params.threshold = cli::wholeNumberOption(name, value, P::kMinThreshold, P::kMaxThreshold);
        else if (name == "--min")
            params.minSize = cli::wholeNumberOption(name, value, P::kMinMinSize, P::kMaxMinSize);
        else
            params.maxSize = cli::wholeNumberOption(name, value, P::kMinMaxSize, P::kMaxMaxSize);
    }
    // --min and --max are compared only after all options are read, so their order on the command
    // line does not matter. An equal pair is allowed, while --min 200 --max 100 is refused.
    if (params.minSize > params.maxSize)
        throw cli::UsageError { "--min " + std::to_string(params.minSize) + " больше --max "
            + std::to_string(params.maxSize) };
    const std::string& in = a.in;
    const sift::Picture picture = cli::loadColourPicture(in, "Нет изображения для ситоскопии зерна.");
    const sift::DisplayOptions display = cli::displayFor(picture, a.blackBackground);
    // --auto needs the detected or given background, so the threshold is computed only after
    // display is known; the result is bounded to the same range a typed --threshold has.
    if (a.autoMethod) {
        if (std::any_of(a.own.begin(), a.own.end(), [](const auto& o) { return o.first == "--threshold"; }))
            throw cli::UsageError { "--auto и --threshold вместе не задаются" };
        params.threshold = cli::autoAnalysisLevel(
            picture, *a.autoMethod, display.backgroundIsBlack, "grain", P::kMinThreshold, P::kMaxThreshold);
    }

    sift::GrainResult result;
    {
        cli::TerminalProgress progress(sift::kGrainCaption);
        // Separation uses the final threshold, so it must come after the --auto step above.
        const std::optional<sift::SeparatedPicture> separated = a.separate
            ? std::optional(sift::separatedCopy(picture, display.backgroundIsBlack, params.threshold))
            : std::nullopt;
        result = sift::run(params, separated ? separated->picture : picture, display, progress,
            a.imagesDir ? sift::Drawing::Pictures : sift::Drawing::None);
        // Cuts are drawn only when pictures were requested, since the length picture is otherwise
        // not saved.
        if (separated && a.imagesDir)
            sift::drawCuts(result.lengthPicture, separated->cuts);
    }
    // Only Done goes on; every other outcome is reported as a lack of resources.
    if (result.outcome != sift::AnalysisOutcome::Done)
        throw std::runtime_error(in + ": " + sift::kNoResourcesMessage);

    if (a.imagesDir)
        cli::savePictureIn(result.lengthPicture, *a.imagesDir, "length.bmp");
    // titlesWhenEmpty keeps the title row in an empty table, so the CSV below still has its
    // header.
    const sift::ResultsTable table = sift::particleResultsTable(result.rows, { .titlesWhenEmpty = true });
    if (a.resultsPath)
        cli::writeResultsFile(table, *a.resultsPath);
    // Five columns match the five header names.
    std::cout << cli::particleCsv(table, "n,length,width,area,perimeter", 5) << std::flush;
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "grain",
    "ситоскопия зерна: зёрна цветного рисунка, таблица в CSV",
    kUsage,
    runGrain,
});

} // namespace
