#include "analysis/batch_picture.h"

#include "base/image_error.h"
#include "imaging/picture_io.h"

namespace sift {

std::optional<Picture> colourBatchPicture(const Picture& picture)
{
    switch (picture.format()) {
    case PixelFormat::Bit4:
    case PixelFormat::Bit8:
        return picture.toBit24();
    case PixelFormat::Bit24:
        return picture;
    default:
        return std::nullopt;
    }
}

std::optional<Picture> loadColourBatchPicture(const std::string& path)
{
    Picture picture = loadPicture(path);
    if (picture.format() == PixelFormat::Bit24)
        return picture;
    return colourBatchPicture(picture);
}

std::optional<Picture> loadBinaryBatchPicture(const std::string& path)
{
    const std::vector<uint8_t> bytes = readFileBytes(path);
    Picture picture;
    try {
        picture = decodeBmp(bytes.data(), bytes.size());
    } catch (const ImageError& e) {
        throw ImageError(path + ": " + e.what());
    }
    if (picture.format() != PixelFormat::Bit1)
        return std::nullopt;
    return picture;
}

} // namespace sift

#include <filesystem>

namespace sift {

std::size_t estimatedWorkingBytes(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return 0;
    return std::size_t(size) * (formatFromExtension(path) == PictureFileFormat::Bmp ? 12 : 40);
}

} // namespace sift
