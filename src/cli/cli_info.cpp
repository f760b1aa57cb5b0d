// siftlab-cli info: the size, depth, palette and resolution of a picture file.

#include "command.h"

#include "imaging/picture_io.h"

#include <iostream>

namespace {

const char kUsage[] = "usage: siftlab-cli info FILE\n"
                      "\n"
                      "Reads a picture (BMP, JPEG, PNG, TIFF; the format goes by the extension) and prints\n"
                      "one 'key: value' line each:\n"
                      "  width    width in pixels\n"
                      "  height   height in pixels\n"
                      "  depth    bits per pixel of the picture as read (1, 4, 8, 15, 16, 24 or 32)\n"
                      "  palette  number of palette entries (0 for direct colour)\n"
                      "  dpi      resolution in dots per inch, only when the file holds it\n"
                      "           ('300', or '300x150' when the two directions differ)\n";

int depthOf(sift::PixelFormat format)
{
    return format == sift::PixelFormat::Bit15 ? 15 : sift::bitsPerPixel(format);
}

int run(const std::vector<std::string>& args)
{
    const bool afterEnd = args.size() == 2 && args[0] == "--"; // "info -- -x.jpg"
    if (!afterEnd && (args.size() != 1 || (!args[0].empty() && args[0][0] == '-' && args[0].size() > 1)))
        throw cli::UsageError { "нужен ровно один файл FILE (см. siftlab-cli info --help)" };
    // The headers are enough: nothing of the picture is decoded here.
    const sift::PictureSummary picture = sift::summarizePicture(args[afterEnd ? 1 : 0]);
    std::cout << "width: " << picture.width << "\n"
              << "height: " << picture.height << "\n"
              << "depth: " << depthOf(picture.format) << "\n"
              << "palette: " << picture.paletteSize << "\n";
    if (picture.dpiX > 0 && picture.dpiY > 0) {
        std::cout << "dpi: " << picture.dpiX;
        if (picture.dpiY != picture.dpiX)
            std::cout << "x" << picture.dpiY;
        std::cout << "\n";
    }
    return cli::kExitOk;
}

const cli::CommandRegistration registration(
    { "info", "print the size, depth, palette and dpi of a picture", kUsage, run });

} // namespace
