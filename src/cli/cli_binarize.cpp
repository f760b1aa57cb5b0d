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

const char kUsage[]
    = "Использование: siftlab-cli binarize [--low N] [--high N] [--auto otsu|triangle|valley] IN OUT.bmp\n"
      "\n"
      "Превращает рисунок IN (BMP, JPEG, PNG, TIFF; не 1-битный) в чёрно-белый и записывает его в OUT\n"
      "как 1-битный BMP: пиксел становится белым, если его яркость (B + G + R) div 3 лежит в пределах\n"
      "LOW..HIGH, иначе чёрным.\n"
      "\n"
      "  --low N    нижняя граница яркости, 0..255 (по умолчанию 35)\n"
      "  --high N   верхняя граница яркости, LOW..255 (по умолчанию 255)\n"
      "  --auto M   нижняя граница по гистограмме яркости рисунка: уровень t по Оцу (otsu),\n"
      "             треугольником (triangle: один пик фона и тонкий хвост, как у редкой муки)\n"
      "             или по впадине гистограммы (valley), и LOW = t + 1; уровень выводится в stderr\n"
      "\n"
      "Если частицей становится больше половины рисунка (белое на тёмном фоне, чёрное на\n"
      "светлом, как определяется фон рисунка), об этом говорится в stderr.\n";

// Every option and the file count are checked before the picture is loaded, so a bad command line
// never reads IN. Each failure leaves as a thrown UsageError; reaching the end returns kExitOk.
int runBinarize(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--low", "--high", "--auto" });
    sift::BinarizationParams params;
    std::optional<sift::AutoThresholdMethod> method;
    bool lowGiven = false;
    // If an option is repeated, the last one processed wins, because each branch overwrites its
    // field.
    for (const auto& [name, value] : parsed.options) {
        if (name == "--low") {
            params.lower = cli::wholeNumberOption(name, value, 0, 255);
            lowGiven = true;
        } else if (name == "--auto") {
            method = sift::autoThresholdMethodNamed(value);
            if (!method)
                throw cli::UsageError { "--auto: нужно otsu, triangle или valley, а не " + value };
        } else {
            // Any name other than --low and --auto is taken as --high, the third name given to
            // parseArguments.
            params.upper = cli::wholeNumberOption(name, value, 0, 255);
        }
    }
    // --auto computes the lower bound itself, so an explicit --low would be overwritten; the pair
    // is refused instead.
    if (method && lowGiven)
        throw cli::UsageError { "--auto и --low вместе не задаются" };
    // With --auto the window is checked only after the level is found below. Here, for example,
    // --low 200 --high 100 is refused.
    if (!method && params.lower > params.upper)
        throw cli::UsageError { "--low " + std::to_string(params.lower) + " больше, чем --high "
            + std::to_string(params.upper) };
    if (parsed.files.size() != 2)
        throw cli::UsageError { "нужны файлы IN и OUT.bmp (см. siftlab-cli binarize --help)" };

    const sift::Picture picture = sift::loadPicture(parsed.files[0]);
    if (picture.empty())
        throw cli::UsageError { parsed.files[0] + ": Нет изображения." };
    // A 1-bit picture is already black and white, so binarizing it again is refused.
    if (picture.format() == sift::PixelFormat::Bit1)
        throw cli::UsageError { parsed.files[0] + ": Изображение бинарное!" };
    if (method) {
        // autoLevel gives no value when the chosen method finds no level in the brightness
        // histogram.
        const std::optional<int> level = sift::autoLevel(picture, *method);
        if (!level)
            throw cli::UsageError { parsed.files[0] + ": уровень не найден по гистограмме яркости ("
                + sift::autoThresholdMethodTitle(*method) + ")" };
        // Pixels at or below t form the dark class, so the window starts just above it: t = 120
        // gives LOW 121. The min keeps t = 255 from giving 256.
        params.lower = std::min(*level + 1, 255);
        // Only an explicit --high can lie below the found bound, for example t = 200 with --high
        // 150.
        if (params.lower > params.upper)
            throw cli::UsageError { "найденный нижний предел " + std::to_string(params.lower) + " больше, чем --high "
                + std::to_string(params.upper) };
        std::cerr << "siftlab-cli binarize: уровень " << sift::autoThresholdMethodTitle(*method) << ": " << *level
                  << ", окно " << params.lower << ".." << params.upper << "\n";
    }
    cli::TerminalProgress progress("Бинаризация");
    const sift::BinarizationResult result = sift::run(params, picture, progress);
    sift::saveBmp(result.picture, parsed.files[1]);
    // The share is measured on the written result against the background detected on the input
    // picture. A window that took in the background is therefore reported only after OUT already
    // exists.
    if (sift::particleShare(result.picture, cli::detectedBlackBackground(picture)) > 0.5)
        std::cerr << "siftlab-cli binarize: " << sift::kBackgroundInWindowMessage << "\n";
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "binarize",
    "бинаризация: 1-битный рисунок по окну яркостей",
    kUsage,
    runBinarize,
});

} // namespace
