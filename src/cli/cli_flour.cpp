// siftlab-cli flour: the flour analysis of a 1-bit picture, its table as CSV on stdout.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/auto_threshold.h"
#include "analysis/flour_analysis.h"
#include "analysis/particle_separation.h"
#include "base/atomic_file.h"
#include "base/count_text.h"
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
    = "Использование: siftlab-cli flour [--filter F] [--background black|white] [--images DIR]\n"
      "                                 [--results FILE [--comparison] [--dpi N]] [--measures "
      "standard|extended]\n"
      "                                 [--separate] IN.bmp\n"
      "\n"
      "Находит, измеряет и нумерует частицы 1-битного рисунка IN, как ситоскопия муки, и выводит таблицу\n"
      "результатов в виде CSV (заголовок n,length,width,area,perimeter; целые пикселы), строка на частицу\n"
      "в порядке таблицы.\n"
      "\n"
      "  --filter F           фильтр по периметру, 0..100 (по умолчанию 10): частица измеряется, только если\n"
      "                       в её контуре не меньше F точек; сколько частиц отброшено, выводится в stderr\n"
      "                       (10 отбрасывает все частицы мельче примерно 4 пкс: для гранулометрического\n"
      "                       состава задайте 0)\n"
      "  --background B       black: частицы - белые пикселы; white: чёрные (по умолчанию определяется по\n"
      "                       рисунку, как при открытии в программе)\n"
      "  --images DIR         также записать рисунки длин и номеров в DIR/length.bmp и DIR/numbers.bmp\n"
      "                       (8 бит; DIR создаётся, если его нет)\n"
      "  --results FILE       также записать файл результатов, как его пишет \"Сохранить как...\"\n"
      "  --comparison         записать FILE как файл сравнения для \"Сравнить...\" программы histogram:\n"
      "                       первая строка \"DPI COLUMNS\", затем те же записи\n"
      "  --dpi N              разрешение сканирования в этой первой строке, 1..32767 (по умолчанию\n"
      "                       собственное разрешение рисунка, 600, если его нет)\n"
      "  --measures extended  добавить столбцы ecd,feret_max,feret_min,perimeter_est,circularity,aspect:\n"
      "                       диаметр равновеликого круга, наибольший и наименьший диаметры Ферета и\n"
      "                       периметр в истинном размере (пикселы, 3 знака), 4 pi A / P^2 и\n"
      "                       feret_min / feret_max (файл результатов и рисунки остаются прежними)\n"
      "  --separate           разделить соприкасающиеся частицы перед анализом: точное расстояние каждого\n"
      "                       пиксела частицы до фона, маркеры по его максимумам, поднимающимся над\n"
      "                       перевалом не меньше чем на 1 пкс, водораздел внутри частиц и разрез только\n"
      "                       там, где сужение меньше 0,7 ширины обеих сторон; разделённые частицы\n"
      "                       измеряются как любые другие, линии разрезов рисуются пурпурным на рисунке длин\n"
      "\n"
      "Код выхода: 0, если частицы есть; 1, если их нет (\"Нет объектов для отображения!\"); 2 при\n"
      "неверных данных.\n";

// With comparisonDpi set, the file gets the comparison layout, whose first line carries that DPI;
// without it, the plain results layout.
void writeResultsFile(const sift::ResultsTable& table, const std::string& path, std::optional<int> comparisonDpi)
{
    // The whole results file or the old one: a full disk never leaves a fragment to be read later.
    const std::string content = comparisonDpi ? sift::comparisonFileContent(table, {}, *comparisonDpi)
                                              : sift::resultsFileContent(table, sift::ResultsFileOptions {});
    sift::writeFileAtomically(path, content);
}

// --separate and --comparison are removed before parseArguments, because parseArguments refuses
// unknown names and would take the next argument as their value. The order of the later checks
// does not depend on the order of the options on the command line.
int runFlour(const std::vector<std::string>& args)
{
    // --comparison is the one option without a value.
    std::vector<std::string> valued;
    std::vector<std::string> rest = args;
    const bool separate = cli::takeFlag(rest, "--separate");
    // Every "--comparison" is dropped, and comparison is set when the count shrank. For example,
    // {"--comparison", "--results", "r.txt", "in.bmp"} leaves 3 of 4 arguments, so comparison is
    // true.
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
    // A repeated option overwrites the earlier one, so the last value wins.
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
    // These checks run after the whole loop, so "--dpi 300 --comparison" and "--comparison --dpi
    // 300" behave alike.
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
    // Only 1-bit pictures are analysed; anything else is sent back for binarization first.
    if (picture.format() != sift::PixelFormat::Bit1)
        throw cli::UsageError { in + ": " + sift::kNotBinaryMessage + " (сначала выполните бинаризацию)" };
    sift::DisplayOptions display;
    // An explicit --background wins; otherwise the background is detected from the loaded picture.
    display.backgroundIsBlack = blackBackground.value_or(cli::detectedBlackBackground(picture));

    sift::FlourResult result;
    {
        cli::TerminalProgress progress(sift::kFlourCaption);
        const std::optional<sift::SeparatedPicture> separated
            = separate ? std::optional(sift::separatedCopy(picture, display.backgroundIsBlack)) : std::nullopt;
        // With --separate, the analysis sees the separated copy, not the file's picture; the cut
        // lines are then painted over the length picture it returns.
        result = sift::run(params, separated ? separated->picture : picture, display, progress,
            imagesDir ? sift::Drawing::Pictures : sift::Drawing::None, measures);
        if (separated)
            sift::drawCuts(result.lengthPicture, separated->cuts);
    }
    // A picture that is mostly particle is a background that fell into the binarization window: its
    // "particles" are specks of paper.
    if (sift::particleShare(picture, display.backgroundIsBlack) > 0.5)
        std::cerr << "siftlab-cli flour: " << sift::kBackgroundInWindowMessage << "\n";
    // The fine fraction the filter drops is said, not lost in silence.
    if (result.filtered > 0
        && (result.outcome == sift::AnalysisOutcome::Done || result.outcome == sift::AnalysisOutcome::NothingFound))
        std::cerr << "siftlab-cli flour: " << sift::filteredParticlesMessage(result.filtered) << " (--filter "
                  << params.filter << "; --filter 0 измеряет все)\n";
    // NothingFound ends with exit code kExitNothingFound and no CSV; NoResources and Cancelled
    // both become the same runtime error.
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
        // create_directories does nothing when the directory already exists, so an existing DIR is
        // reused.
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
    // Row 0 of the table holds the titles, so data rows start at 1 and row r pairs with shapes[r -
    // 1].
    for (int row = 1; row < table.rowCount(); ++row) {
        // Only the first five columns go to the CSV; the header above names exactly these five.
        for (int col = 0; col < 5; ++col) {
            csv += table.cell(col, row);
            if (col < 4)
                csv += ',';
        }
        if (extended)
            cli::appendExtendedMeasures(csv, result.shapes[std::size_t(row - 1)]);
        csv += '\n';
    }
    // The whole CSV is built first and written in one go, after every file and message above.
    std::cout << csv << std::flush;
    return cli::kExitOk;
}

// The registration runs during static initialization and makes runFlour reachable as "flour".
const cli::CommandRegistration registration({
    "flour",
    "ситоскопия муки: частицы 1-битного рисунка, таблица в CSV",
    kUsage,
    runFlour,
});

} // namespace
