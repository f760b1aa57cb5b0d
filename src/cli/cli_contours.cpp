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
    = "usage: siftlab-cli contours [--filter F] [--level T] [--background black|white]\n"
      "                            [--measures standard|extended] [--separate] --out OUT.bmp IN\n"
      "\n"
      "Outlines and numbers the particles of IN without measuring them and writes the numbers picture to\n"
      "OUT as BMP. A 1-bit IN is taken as a binary picture (interiors in red, 8-bit result); any other is\n"
      "taken as a colour picture (particles by brightness, keeping their own colours, 24-bit result).\n"
      "\n"
      "  --filter F       perimeter filter, 0..1000 (default 10 for a binary picture, 20 for a colour one)\n"
      "  --level T        recognition level of a colour picture, 0..255 (default 45)\n"
      "  --background B   black: bright pixels are particles; white: dark pixels are (default: detected\n"
      "                   from the picture, as when the program opens it)\n"
      "  --out OUT.bmp    the numbers picture to write (required)\n"
      "  --measures extended\n"
      "                   also print the shape measures of the numbered particles of a 1-bit IN as CSV\n"
      "                   (header n,ecd,feret_max,feret_min,perimeter_est,circularity,aspect; see\n"
      "                   siftlab-cli flour --help)\n"
      "  --separate       separate touching particles first (see siftlab-cli flour --help); the cut lines\n"
      "                   are drawn in magenta in OUT\n"
      "\n"
      "Exit status: 0 with particles, 1 when there is none (\"Нет объектов для отображения!\"), 2 on bad\n"
      "input.\n";

int runContours(const std::vector<std::string>& args)
{
    std::vector<std::string> rest = args;
    const bool separate = cli::takeFlag(rest, "--separate");
    const cli::ParsedArguments parsed
        = cli::parseArguments(rest, { "--filter", "--level", "--background", "--out", "--measures" });
    sift::Measures measures = sift::Measures::Standard;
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
    if (binary && level)
        throw cli::UsageError { "--level применим только к цветным изображениям, а " + in + " — бинарное" };
    if (!binary && measures == sift::Measures::Extended)
        throw cli::UsageError { "--measures extended применим только к бинарным изображениям (сначала выполните "
                                "бинаризацию "
            + in + ")" };
    sift::DisplayOptions display;
    display.backgroundIsBlack = blackBackground.value_or(cli::detectedBlackBackground(picture));

    const int colourLevel = level.value_or(sift::ColourContoursParams::kDefaultLevel);
    const std::optional<sift::SeparatedPicture> separated
        = separate ? std::optional(sift::separatedCopy(picture, display.backgroundIsBlack, colourLevel)) : std::nullopt;
    const sift::Picture& source = separated ? separated->picture : picture;
    sift::ContourResult result;
    {
        cli::TerminalProgress progress(sift::kContourCaption);
        if (binary)
            result
                = sift::run(sift::BinaryContoursParams { filter.value_or(sift::BinaryContoursParams::kDefaultFilter) },
                    source, display, progress, measures);
        else
            result = sift::run(
                sift::ColourContoursParams { colourLevel, filter.value_or(sift::ColourContoursParams::kDefaultFilter) },
                source, display, progress);
    }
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
    if (separated)
        sift::drawCuts(result.numbersPicture, separated->cuts);
    sift::saveBmp(result.numbersPicture, *out);
    if (measures == sift::Measures::Extended) {
        std::string csv = std::string("n") + cli::kExtendedMeasuresHeader + "\n";
        for (std::size_t i = 0; i < result.shapes.size(); ++i) {
            csv += std::to_string(i + 1);
            cli::appendExtendedMeasures(csv, result.shapes[i]);
            csv += '\n';
        }
        std::cout << csv << std::flush;
    }
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "contours",
    "outline and number the particles of a picture, numbers picture as BMP",
    kUsage,
    runContours,
});

} // namespace
