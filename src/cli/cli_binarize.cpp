// siftlab-cli binarize: the brightness window of the binarization window, written as a 1-bit BMP.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/auto_threshold.h"
#include "analysis/binarization.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace {

const char kUsage[] = "usage: siftlab-cli binarize [--low N] [--high N] [--auto otsu|triangle|valley] IN OUT.bmp\n"
                      "\n"
                      "Turns the picture IN (BMP, JPEG, PNG, TIFF; not 1-bit) into a black-and-white picture and\n"
                      "writes it to OUT as a 1-bit BMP: a pixel becomes white when its brightness (B + G + R) div 3\n"
                      "lies within LOW..HIGH, black otherwise.\n"
                      "\n"
                      "  --low N    lower brightness limit, 0..255 (default 35)\n"
                      "  --high N   upper brightness limit, LOW..255 (default 255)\n"
                      "  --auto M   the lower limit from the picture's brightness histogram: the level t by\n"
                      "             Otsu, triangle (one background peak and a thin tail, as sparse flour)\n"
                      "             or the histogram valley, and LOW = t + 1; the level goes to stderr\n"
                      "\n"
                      "When more than half of the picture becomes particle (white on a dark background, black\n"
                      "on a light one, as the picture's background is detected), stderr says so.\n";

int runBinarize(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--low", "--high", "--auto" });
    sift::BinarizationParams params;
    std::optional<sift::AutoThresholdMethod> method;
    bool lowGiven = false;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--low") {
            params.lower = cli::wholeNumberOption(name, value, 0, 255);
            lowGiven = true;
        } else if (name == "--auto") {
            method = sift::autoThresholdMethodNamed(value);
            if (!method)
                throw cli::UsageError { "--auto: нужно otsu, triangle или valley, а не " + value };
        } else {
            params.upper = cli::wholeNumberOption(name, value, 0, 255);
        }
    }
    if (method && lowGiven)
        throw cli::UsageError { "--auto и --low вместе не задаются" };
    if (!method && params.lower > params.upper)
        throw cli::UsageError { "--low " + std::to_string(params.lower) + " больше, чем --high "
            + std::to_string(params.upper) };
    if (parsed.files.size() != 2)
        throw cli::UsageError { "нужны файлы IN и OUT.bmp (см. siftlab-cli binarize --help)" };

    const sift::Picture picture = sift::loadPicture(parsed.files[0]);
    if (picture.empty())
        throw cli::UsageError { parsed.files[0] + ": Нет изображения." };
    if (picture.format() == sift::PixelFormat::Bit1)
        throw cli::UsageError { parsed.files[0] + ": Изображение бинарное!" };
    if (method) {
        const std::optional<int> level = sift::autoLevel(picture, *method);
        if (!level)
            throw cli::UsageError { parsed.files[0] + ": уровень не найден по гистограмме яркости ("
                + sift::autoThresholdMethodTitle(*method) + ")" };
        params.lower = std::min(*level + 1, 255);
        if (params.lower > params.upper)
            throw cli::UsageError { "найденный нижний предел " + std::to_string(params.lower) + " больше, чем --high "
                + std::to_string(params.upper) };
        std::cerr << "siftlab-cli binarize: уровень " << sift::autoThresholdMethodTitle(*method) << ": " << *level
                  << ", окно " << params.lower << ".." << params.upper << "\n";
    }
    cli::TerminalProgress progress("Бинаризация");
    const sift::BinarizationResult result = sift::run(params, picture, progress);
    sift::saveBmp(result.picture, parsed.files[1]);
    if (sift::particleShare(result.picture, cli::detectedBlackBackground(picture)) > 0.5)
        std::cerr << "siftlab-cli binarize: " << sift::kBackgroundInWindowMessage << "\n";
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "binarize",
    "turn a picture into a 1-bit picture by a brightness window",
    kUsage,
    runBinarize,
});

} // namespace
