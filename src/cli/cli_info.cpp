// siftlab-cli info: the size, depth, palette and resolution of a picture file.

#include "command.h"

#include "imaging/picture_io.h"

#include <iostream>

namespace {

const char kUsage[]
    = "Использование: siftlab-cli info FILE\n"
      "\n"
      "Читает рисунок (BMP, JPEG, PNG, TIFF; формат по расширению) и выводит по строке 'ключ: значение':\n"
      "  width    ширина в пикселах\n"
      "  height   высота в пикселах\n"
      "  depth    бит на пиксел прочитанного рисунка (1, 4, 8, 15, 16, 24 или 32)\n"
      "  palette  число цветов палитры (0 для прямого цвета)\n"
      "  dpi      разрешение в точках на дюйм, только если оно записано в файле\n"
      "           ('300' или '300x150', если по двум направлениям оно разное)\n";

// The 15-bit format is reported as 15 directly, whatever bitsPerPixel gives for it.
int depthOf(sift::PixelFormat format)
{
    return format == sift::PixelFormat::Bit15 ? 15 : sift::bitsPerPixel(format);
}

int run(const std::vector<std::string>& args)
{
    // A file whose name starts with "-" is accepted only after "--". A lone "-" counts as a file
    // name, while "-x.jpg" alone is refused.
    const bool afterEnd = args.size() == 2 && args[0] == "--"; // "info -- -x.jpg"
    if (!afterEnd && (args.size() != 1 || (!args[0].empty() && args[0][0] == '-' && args[0].size() > 1)))
        throw cli::UsageError { "нужен ровно один файл FILE (см. siftlab-cli info --help)" };
    // The headers are enough: nothing of the picture is decoded here.
    const sift::PictureSummary picture = sift::summarizePicture(args[afterEnd ? 1 : 0]);
    std::cout << "width: " << picture.width << "\n"
              << "height: " << picture.height << "\n"
              << "depth: " << depthOf(picture.format) << "\n"
              << "palette: " << picture.paletteSize << "\n";
    // The dpi line appears only when both directions are positive, and both values are shown only
    // when they differ: 300 and 150 print as "300x150".
    if (picture.dpiX > 0 && picture.dpiY > 0) {
        std::cout << "dpi: " << picture.dpiX;
        if (picture.dpiY != picture.dpiX)
            std::cout << "x" << picture.dpiY;
        std::cout << "\n";
    }
    return cli::kExitOk;
}

const cli::CommandRegistration registration(
    { "info", "размер, глубина цвета, палитра и разрешение рисунка", kUsage, run });

} // namespace
