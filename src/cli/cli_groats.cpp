// siftlab-cli groats: the groats analysis of a colour picture, its table as CSV on stdout.

#include "cli_options.h"
#include "cli_progress.h"
#include "cli_results.h"
#include "command.h"

#include "output/particle_table.h"

#include "analysis/particle_separation.h"

#include "analysis/groats_analysis.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli groats [--level T1|--auto M] [--inner T2] [--filter F]\n"
      "                                  [--background black|white] [--images DIR] [--results FILE] [--separate] IN\n"
      "\n"
      "Находит и измеряет частицы цветного рисунка IN (24 бит; рисунки 4 и 8 бит переводятся), как\n"
      "ситоскопия крупы, отличая внутри них светлые пикселы от тёмных, и выводит таблицу результатов в виде\n"
      "CSV (заголовок n,length,width,area,perimeter,light_area; целые пикселы).\n"
      "\n"
      "  --level T1           уровень распознавания, 0..255 (по умолчанию 45): пикселы частиц ярче\n"
      "  --inner T2           внутренний уровень, T1 + 1..255 (по умолчанию 70, но не ниже T1 + 1): светлые\n"
      "                       пикселы ещё ярче\n"
      "  --auto M             T1 по гистограмме яркости рисунка: otsu, triangle или valley (разбиение и\n"
      "                       T1 выводятся в stderr)\n"
      "  --filter F           фильтр по периметру, 0..1000 (по умолчанию 20)\n"
      "  --background B       black: частицы светлые; white: тёмные, и уровни отсчитываются вниз от 255\n"
      "                       (по умолчанию определяется по рисунку)\n"
      "  --images DIR         также записать DIR/length.bmp (24 бит) и DIR/numbers.bmp (8 бит)\n"
      "  --results FILE       также записать файл результатов, как его пишет \"Сохранить как...\"\n"
      "  --separate           разделить соприкасающиеся частицы перед анализом (карта расстояний,\n"
      "                       маркеры по её максимумам, водораздел; разрез только поперёк явного\n"
      "                       сужения); линии разрезов рисуются пурпурным на рисунке длин\n"
      "\n"
      "Код выхода: 0, если частицы есть; 1, если их нет (\"Нет объектов для отображения!\"); 2 при\n"
      "неверных данных.\n";

// The shared colour options are parsed by parseColourAnalysis, and a.own keeps only --level,
// --inner and --filter. The level is settled first, typed or from --auto, and the inner level is
// then fitted to it before the analysis runs. Exit codes follow the outcome: CSV and kExitOk for
// Done, a message and kExitNothingFound when nothing is found.
int runGroats(const std::vector<std::string>& args)
{
    const cli::ColourAnalysisArguments a
        = cli::parseColourAnalysis(args, { "--level", "--inner", "--filter" }, "groats");
    using P = sift::GroatsParams;
    P params;
    // innerGiven separates a typed --inner from the default, which is adjusted to the level
    // instead of being refused.
    bool innerGiven = false;
    for (const auto& [name, value] : a.own) {
        if (name == "--level")
            params.level = cli::wholeNumberOption(name, value, P::kMinLevel, P::kMaxLevel);
        else if (name == "--inner") {
            // Only the fixed range is checked here: the real lower bound depends on the level,
            // which may come later in the arguments or from --auto, so it is checked after the
            // loop.
            params.inner = cli::wholeNumberOption(name, value, P::kMinLevel, P::kMaxInner);
            innerGiven = true;
        } else
            params.filter = cli::wholeNumberOption(name, value, P::kMinFilter, P::kMaxFilter);
    }
    const std::string& in = a.in;
    const sift::Picture picture = cli::loadColourPicture(in, "Нет изображения для ситоскопии крупы.");
    const sift::DisplayOptions display = cli::displayFor(picture, a.blackBackground);
    // --auto needs the background, so it runs after display is known, and it is refused together
    // with a typed --level.
    if (a.autoMethod) {
        if (std::any_of(a.own.begin(), a.own.end(), [](const auto& o) { return o.first == "--level"; }))
            throw cli::UsageError { "--auto и --level вместе не задаются" };
        params.level = cli::autoAnalysisLevel(
            picture, *a.autoMethod, display.backgroundIsBlack, "groats", P::kMinLevel, P::kMaxLevel);
    }
    // As the window and batch groats do, an inner level nobody typed follows the recognition level.
    if (!innerGiven && params.inner < P::innerMinimum(params.level))
        params.inner = std::min(P::innerMinimum(params.level), P::kMaxInner);
    // A typed --inner below the minimum is refused here. So is the capped default when even
    // kMaxInner is below the minimum.
    if (params.inner < P::innerMinimum(params.level))
        throw cli::UsageError { "--inner: при --level " + std::to_string(params.level) + " нужно целое число от "
            + std::to_string(P::innerMinimum(params.level)) + " до 255, а не " + std::to_string(params.inner) };

    sift::GroatsResult result;
    {
        cli::TerminalProgress progress(sift::kGroatsCaption);
        // Separation uses the final recognition level, so it comes after the level and inner
        // adjustments.
        const std::optional<sift::SeparatedPicture> separated = a.separate
            ? std::optional(sift::separatedCopy(picture, display.backgroundIsBlack, params.level))
            : std::nullopt;
        result = sift::run(params, separated ? separated->picture : picture, display, progress,
            a.imagesDir ? sift::Drawing::Pictures : sift::Drawing::None);
        if (separated && a.imagesDir)
            sift::drawCuts(result.lengthPicture, separated->cuts);
    }
    // NothingFound returns kExitNothingFound without writing any CSV; NoResources and Cancelled
    // both end as the same runtime error.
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
    // lightColumn adds light_area as a sixth column, matching the six names passed to particleCsv
    // below.
    const sift::ResultsTable table
        = sift::particleResultsTable(result.rows, { .lightColumn = true, .titlesWhenEmpty = true });
    if (a.resultsPath)
        cli::writeResultsFile(table, *a.resultsPath);
    std::cout << cli::particleCsv(table, "n,length,width,area,perimeter,light_area", 6) << std::flush;
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "groats",
    "ситоскопия крупы: частицы цветного рисунка с площадью светлой части, таблица в CSV",
    kUsage,
    runGroats,
});

} // namespace
