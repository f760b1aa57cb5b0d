// siftlab-cli contours: contour extraction, the numbers picture written as BMP.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"
#include "analysis/particle_separation.h"
#include "imaging/picture_io.h"

#include <iostream>
#include <optional>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli contours [--filter F] [--level T] [--background black|white]\n"
      "                                    [--measures standard|extended] [--separate] --out OUT.bmp IN\n"
      "\n"
      "Обводит и нумерует частицы рисунка IN без измерений и записывает рисунок с номерами в OUT как BMP.\n"
      "1-битный IN считается бинарным (внутренность красная, результат 8 бит); любой другой считается\n"
      "цветным (частицы по яркости, со своими цветами, результат 24 бит).\n"
      "\n"
      "  --filter F       фильтр по периметру, 0..1000 (по умолчанию 10 для бинарного рисунка, 20 для\n"
      "                   цветного)\n"
      "  --level T        уровень распознавания цветного рисунка, 0..255 (по умолчанию 45)\n"
      "  --background B   black: частицы - светлые пикселы; white: тёмные (по умолчанию определяется по\n"
      "                   рисунку, как при открытии в программе)\n"
      "  --out OUT.bmp    рисунок с номерами (обязательно)\n"
      "  --measures extended\n"
      "                   также вывести меры формы пронумерованных частиц 1-битного IN в виде CSV\n"
      "                   (заголовок n,ecd,feret_max,feret_min,perimeter_est,circularity,aspect; см.\n"
      "                   siftlab-cli flour --help)\n"
      "  --separate       сначала разделить соприкасающиеся частицы (см. siftlab-cli flour --help); линии\n"
      "                   разрезов рисуются пурпурным в OUT\n"
      "\n"
      "Код выхода: 0, если частицы есть; 1, если их нет (\"Нет объектов для отображения!\"); 2 при\n"
      "неверных данных.\n";

// The loaded picture's format decides between the binary and the colour contour pass. Touching
// particles are optionally split first; the numbers picture is then written, and with extended
// measures a shape CSV goes to stdout.
int runContours(const std::vector<std::string>& args)
{
    std::vector<std::string> rest = args;
    // takeFlag removes the value-less flag from a copy of args, leaving parseArguments only the
    // options that take values.
    const bool separate = cli::takeFlag(rest, "--separate");
    const cli::ParsedArguments parsed
        = cli::parseArguments(rest, { "--filter", "--level", "--background", "--out", "--measures" });
    sift::Measures measures = sift::Measures::Standard;
    // These options stay empty until given, since their defaults depend on whether the picture
    // proves binary or colour.
    std::optional<int> filter;
    std::optional<int> level;
    std::optional<bool> blackBackground;
    std::optional<std::string> out;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--filter")
            filter = cli::wholeNumberOption(name, value, 0, 1000);
        else if (name == "--level")
            level = cli::wholeNumberOption(name, value, 0, 255);
        else if (name == "--background")
            blackBackground = cli::blackBackgroundOption(value);
        else if (name == "--measures")
            measures = cli::measuresOption(value);
        else
            out = value;
    }
    if (!out)
        throw cli::UsageError { "не указан параметр --out" };
    if (parsed.files.size() != 1)
        throw cli::UsageError { "нужен один файл изображения IN (см. siftlab-cli contours --help)" };
    const std::string& in = parsed.files[0];

    const sift::Picture picture = sift::loadPicture(in);
    if (picture.empty())
        throw cli::UsageError { in + ": Нет изображения." };
    const bool binary = picture.format() == sift::PixelFormat::Bit1;
    // An explicit --level on a binary picture is refused rather than silently ignored.
    if (binary && level)
        throw cli::UsageError { "--level применим только к цветным изображениям, а " + in + " — бинарное" };
    if (!binary && measures == sift::Measures::Extended)
        throw cli::UsageError { "--measures extended применим только к бинарным изображениям (сначала выполните "
                                "бинаризацию "
            + in + ")" };
    sift::DisplayOptions display;
    // An explicit --background wins; otherwise the background is detected on the input picture.
    display.backgroundIsBlack = blackBackground.value_or(cli::detectedBlackBackground(picture));

    // Computed even for a binary picture, because separatedCopy needs a level in both cases.
    const int colourLevel = level.value_or(sift::ColourContoursParams::kDefaultLevel);
    // The separated copy exists only with --separate. source then refers into it, and it stays
    // alive until the function returns.
    const std::optional<sift::SeparatedPicture> separated
        = separate ? std::optional(sift::separatedCopy(picture, display.backgroundIsBlack, colourLevel)) : std::nullopt;
    const sift::Picture& source = separated ? separated->picture : picture;
    sift::ContourResult result;
    {
        cli::TerminalProgress progress(sift::kContourCaption);
        // The binary pass takes only the perimeter filter and can produce shape measures; the
        // colour pass also takes the recognition level but no measures.
        if (binary)
            result
                = sift::run(sift::BinaryContoursParams { filter.value_or(sift::BinaryContoursParams::kDefaultFilter) },
                    source, display, progress, measures);
        else
            result = sift::run(
                sift::ColourContoursParams { colourLevel, filter.value_or(sift::ColourContoursParams::kDefaultFilter) },
                source, display, progress);
    }
    // OUT is written only on Done. NothingFound ends with exit code 1 and no file. NoResources and
    // Cancelled both leave as a runtime_error carrying the resources message.
    switch (result.outcome) {
    case sift::AnalysisOutcome::Done:
        break;
    case sift::AnalysisOutcome::NothingFound:
        std::cerr << "siftlab-cli contours: " << sift::kNoObjectsMessage << "\n";
        return cli::kExitNothingFound;
    case sift::AnalysisOutcome::NoResources:
    case sift::AnalysisOutcome::Cancelled:
        throw std::runtime_error(in + ": " + sift::kNoResourcesMessage);
    }
    // Cut lines are drawn over the numbers picture after a successful pass and before saving, so
    // they appear in OUT.
    if (separated)
        sift::drawCuts(result.numbersPicture, separated->cuts);
    sift::saveBmp(result.numbersPicture, *out);
    if (measures == sift::Measures::Extended) {
        // The header starts with n, the particle's number.
        std::string csv = std::string("n") + cli::kExtendedMeasuresHeader + "\n";
        // Rows are numbered from 1 in the order of result.shapes.
        for (std::size_t i = 0; i < result.shapes.size(); ++i) {
            csv += std::to_string(i + 1);
            cli::appendExtendedMeasures(csv, result.shapes[i]);
            csv += '\n';
        }
        // Only in extended mode does the command write anything to stdout.
        std::cout << csv << std::flush;
    }
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "contours",
    "контуры и номера частиц рисунка, рисунок с номерами в BMP",
    kUsage,
    runContours,
});

} // namespace
