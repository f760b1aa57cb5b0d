// siftlab-cli binarize: the brightness window of the binarization window, written as a 1-bit BMP.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/binarization.h"
#include "imaging/picture_io.h"

namespace {

const char kUsage[] = "Использование: siftlab-cli binarize [--low N] [--high N] IN OUT.bmp\n"
                      "\n"
                      "Превращает рисунок IN (BMP, JPEG, PNG, TIFF; не 1-битный) в чёрно-белый и записывает его в OUT\n"
                      "как 1-битный BMP: пиксел становится белым, если его яркость (B + G + R) div 3 лежит в пределах\n"
                      "LOW..HIGH, иначе чёрным.\n"
                      "\n"
                      "  --low N    нижняя граница яркости, 0..255 (по умолчанию 35)\n"
                      "  --high N   верхняя граница яркости, LOW..255 (по умолчанию 255)\n";

int runBinarize(const std::vector<std::string>& args)
{
    const cli::ParsedArguments parsed = cli::parseArguments(args, { "--low", "--high" });
    sift::BinarizationParams params;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--low")
            params.lower = cli::wholeNumberOption(name, value, 0, 255);
        else
            params.upper = cli::wholeNumberOption(name, value, 0, 255);
    }
    if (params.lower > params.upper)
        throw cli::UsageError { "--low " + std::to_string(params.lower) + " больше, чем --high "
            + std::to_string(params.upper) };
    if (parsed.files.size() != 2)
        throw cli::UsageError { "нужны файлы IN и OUT.bmp (см. siftlab-cli binarize --help)" };

    const sift::Picture picture = sift::loadPicture(parsed.files[0]);
    if (picture.empty())
        throw cli::UsageError { parsed.files[0] + ": Нет изображения." };
    if (picture.format() == sift::PixelFormat::Bit1)
        throw cli::UsageError { parsed.files[0] + ": Изображение бинарное!" };
    cli::TerminalProgress progress("Бинаризация");
    const sift::BinarizationResult result = sift::run(params, picture, progress);
    sift::saveBmp(result.picture, parsed.files[1]);
    return cli::kExitOk;
}

const cli::CommandRegistration registration({
    "binarize",
    "бинаризация: 1-битный рисунок по окну яркостей",
    kUsage,
    runBinarize,
});

} // namespace
