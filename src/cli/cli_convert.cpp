// siftlab-cli convert: reads a picture and writes it as BMP or JPEG.

#include "cli_options.h"
#include "command.h"

#include "imaging/picture_io.h"

#include <optional>
#include <stdexcept>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli convert IN OUT [--quality Q] [--depth 1|8|24]\n"
      "\n"
      "Читает рисунок IN (BMP, JPEG, PNG, TIFF; формат по расширению) и записывает OUT: JPEG, если имя OUT\n"
      "оканчивается на .jpg или .jpeg, иначе BMP, каким бы ни было расширение.\n"
      "\n"
      "  --quality Q  качество JPEG 0..100 (по умолчанию 90)\n"
      "  --depth D    перед записью перевести в 1 бит (яркость >= 128 - белый), 8 бит (точная палитра\n"
      "               до 256 цветов, иначе постоянная) или 24 бит; без него BMP сохраняет глубину IN\n";

// Parses its own arguments: --quality and --depth each consume the following argument, and the
// first "--" turns every later argument into a file name.
int run(const std::vector<std::string>& args)
{
    int quality = 90;
    std::optional<sift::PixelFormat> depth;
    std::vector<std::string> files;
    bool onlyFiles = false; // after "--"
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The first "--" is swallowed and only sets onlyFiles; every later argument, including
        // another "--" or a dash name, is kept as a file.
        if (onlyFiles || arg == "--") {
            if (onlyFiles)
                files.push_back(arg);
            onlyFiles = true;
            continue;
        }
        // Advances i past the value so it is not read again as an option or a file; an option in
        // last place throws.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw cli::UsageError { arg + ": не указано значение" };
            return args[++i];
        };
        if (arg == "--quality") {
            quality = cli::wholeNumberOption(arg, value(), 0, 100);
        } else if (arg == "--depth") {
            const std::string& d = value();
            if (d == "1")
                depth = sift::PixelFormat::Bit1;
            else if (d == "8")
                depth = sift::PixelFormat::Bit8;
            else if (d == "24")
                depth = sift::PixelFormat::Bit24;
            else
                throw cli::UsageError { "--depth: нужно 1, 8 или 24, а не «" + d + "»" };
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw cli::UsageError { "неизвестный параметр «" + arg + "»" };
        } else {
            // A lone "-" arrives here as a file name, since only arguments longer than one
            // character count as options.
            files.push_back(arg);
        }
    }
    // Exactly two names are needed, for example IN OUT; a third is refused rather than ignored.
    if (files.size() != 2)
        throw cli::UsageError { "нужны файлы IN и OUT (см. siftlab-cli convert --help)" };

    sift::Picture picture = sift::loadPicture(files[0]);
    // Without --depth the picture keeps its loaded format, and a BMP then keeps the input's depth.
    if (depth)
        picture = picture.convertedTo(*depth);
    // Only the extension of OUT chooses JPEG, and quality is used only there; every other name,
    // whatever its extension, is written as BMP.
    if (sift::formatFromExtension(files[1]) == sift::PictureFileFormat::Jpeg)
        sift::saveJpeg(picture, files[1], quality);
    else
        sift::saveBmp(picture, files[1]);
    return cli::kExitOk;
}

const cli::CommandRegistration registration(
    { "convert", "запись рисунка в BMP или JPEG, при желании с другой глубиной цвета", kUsage, run });

} // namespace
