// siftlab-cli binarize: the brightness window of the binarization window, written as a 1-bit BMP.

#include "cli_options.h"
#include "cli_progress.h"
#include "command.h"

#include "analysis/binarization.h"
#include "imaging/picture_io.h"

namespace {

const char kUsage[] = "usage: siftlab-cli binarize [--low N] [--high N] IN OUT.bmp\n"
                      "\n"
                      "Turns the picture IN (BMP, JPEG, PNG, TIFF; not 1-bit) into a black-and-white picture and\n"
                      "writes it to OUT as a 1-bit BMP: a pixel becomes white when its brightness (B + G + R) div 3\n"
                      "lies within LOW..HIGH, black otherwise.\n"
                      "\n"
                      "  --low N    lower brightness limit, 0..255 (default 35)\n"
                      "  --high N   upper brightness limit, LOW..255 (default 255)\n";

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
    "turn a picture into a 1-bit picture by a brightness window",
    kUsage,
    runBinarize,
});

} // namespace
