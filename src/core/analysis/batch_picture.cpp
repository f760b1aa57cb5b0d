#include "analysis/batch_picture.h"

#include "base/atomic_file.h"

#include "base/image_error.h"
#include "imaging/bmp_header.h"
#include "imaging/picture_io.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The bytes of the last file a thread read for a batch, kept for the next one: a batch reads picture
// after picture of about the same size, and a fresh buffer for each would be zeroed by the system
// first, one more pass over the whole file for every picture.
struct ReadBuffer {
    std::unique_ptr<uint8_t[]> data;
    std::size_t capacity = 0;
};
thread_local ReadBuffer t_readBuffer;

constexpr std::size_t kLargestReused = std::size_t(1) << 30;

// Reads the whole file into the thread's buffer; false when it cannot (the caller then reads it the
// ordinary way, which reports why).
bool readReused(const std::string& path, std::size_t& size)
{
    struct stat info { };
    const int fd = openForReading(path, info);
    if (fd < 0)
        return false;
    bool ok = info.st_size > 0 && std::size_t(info.st_size) <= kLargestReused;
    if (ok) {
        size = std::size_t(info.st_size);
        if (size > t_readBuffer.capacity) {
            t_readBuffer.data.reset();
            t_readBuffer.data.reset(new (std::nothrow) uint8_t[size]);
            t_readBuffer.capacity = t_readBuffer.data ? size : 0;
        }
        ok = t_readBuffer.data != nullptr;
        for (std::size_t done = 0; ok && done < size;) {
            const ssize_t n = ::read(fd, t_readBuffer.data.get() + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? std::size_t(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

void releaseBatchReadBuffer() noexcept
{
    t_readBuffer.data.reset();
    t_readBuffer.capacity = 0;
}

ColourBatchInput readColourBatchInput(const std::string& path, bool rawRows)
{
    // The ordinary reading when anything is unusual, for its messages: an unknown extension, a file
    // that cannot be read whole, a picture that does not decode.
    ColourBatchInput input;
    const PictureFileFormat byName = formatFromExtension(path);
    std::size_t size = 0;
    Picture picture;
    if (byName != PictureFileFormat::Unknown && readReused(path, size)) {
        const uint8_t* const data = t_readBuffer.data.get();
        const PictureFileFormat byContent = formatFromSignature(data, size);
        const PictureFileFormat format = byContent == PictureFileFormat::Unknown ? byName : byContent;
        if (rawRows && format == PictureFileFormat::Bmp) {
            try {
                const BmpHeader h = parseBmpHeader(data, size);
                const std::size_t stride = (std::size_t(h.width) * 3 + 3) / 4 * 4;
                if (h.bitCount == 24 && h.compression == BmpCompression::Rgb && h.format == PixelFormat::Bit24
                    && h.width > 0 && h.height > 0
                    && uint64_t(stride) * uint64_t(h.height - 1) + 3 * uint64_t(h.width) <= h.pixelBytes) {
                    input.rows = RawColourRows { data + h.pixelOffset, stride, h.width, h.height, h.topDown };
                    return input;
                }
            } catch (const ImageError&) {
                // decoded below, which gives the message
            }
        }
        try {
            picture = decodePicture(data, size, format);
        } catch (const ImageError&) {
            picture = loadPicture(path);
        }
    } else {
        picture = loadPicture(path);
    }
    input.picture = picture.format() == PixelFormat::Bit24 ? std::optional<Picture>(std::move(picture))
                                                           : colourBatchPicture(picture);
    return input;
}

std::optional<Picture> loadColourBatchPicture(const std::string& path)
{
    return readColourBatchInput(path, false).picture;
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
