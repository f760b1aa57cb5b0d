// File-level picture functions: format detection, whole-file reads and writes, load and save.

#include "imaging/picture_io.h"

#include "base/atomic_file.h"
#include "base/image_error.h"
#include "base/pixel_allocator.h"
#include "imaging/bmp_header.h"
#include "imaging/codec_messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sift {

namespace {

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Message." + file name -> "Message: name."
std::string withFileName(const std::string& message, const std::string& path)
{
    std::string text = message;
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text + ": " + fileNameOf(path) + ".";
}

// "Message: name." + reason -> "Message: name (reason)."
std::string withReason(std::string message, int error)
{
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message + " (" + systemReason(error) + ").";
}

// An open file descriptor, closed on every way out.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int descriptor)
        : fd(descriptor)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads a whole regular file into the buffer that allocate(size) returns; returns the bytes read
// (fewer than the size only when the file shrank meanwhile).
template <typename Allocate> std::size_t readWholeFile(const std::string& path, Allocate allocate)
{
    struct stat info { };
    FileDescriptor file(openForReading(path, info));
    if (file.fd < 0)
        throw ImageError(withReason(withFileName("Не удалось открыть файл.", path), errno));
    // No picture file is larger than twice the pixel cap.
    if (uint64_t(info.st_size) > 2 * uint64_t(kMaxPictureBytes))
        throw ImageError(withFileName(codec::kTooLarge, path));
    const std::size_t size = std::size_t(info.st_size);
    uint8_t* buffer = allocate(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ImageError(withReason(withFileName("Ошибка чтения файла.", path), errno));
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

} // namespace

PictureFileFormat formatFromExtension(const std::string& path)
{
    const std::string name = fileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return PictureFileFormat::Unknown;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "bmp" || ext == "dib")
        return PictureFileFormat::Bmp;
    if (ext == "jpg" || ext == "jpeg")
        return PictureFileFormat::Jpeg;
    if (ext == "png")
        return PictureFileFormat::Png;
    if (ext == "tif" || ext == "tiff")
        return PictureFileFormat::Tiff;
    return PictureFileFormat::Unknown;
}

PictureFileFormat formatFromSignature(const uint8_t* data, std::size_t size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return PictureFileFormat::Bmp;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return PictureFileFormat::Jpeg;
    static const uint8_t png[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (size >= 8 && std::memcmp(data, png, 8) == 0)
        return PictureFileFormat::Png;
    if (size >= 4
        && ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0)
            || (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
        return PictureFileFormat::Tiff;
    return PictureFileFormat::Unknown;
}

Picture decodePicture(const uint8_t* data, std::size_t size, PictureFileFormat format)
{
    switch (format) {
    case PictureFileFormat::Bmp:
        return decodeBmp(data, size);
    case PictureFileFormat::Jpeg:
        return decodeJpeg(data, size);
    case PictureFileFormat::Png:
        return decodePng(data, size);
    case PictureFileFormat::Tiff:
        return decodeTiff(data, size);
    case PictureFileFormat::Unknown:
        break;
    }
    throw ImageError(codec::kUnknownFormat);
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    const std::size_t n = readWholeFile(path, [&](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    bytes.resize(n);
    return bytes;
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The whole picture or the old file: never a torn one.
    try {
        writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const FileError& e) {
        throw ImageError(e.what());
    }
}

namespace {

// An uncompressed BMP read row by row into the picture, so the file is never held whole beside it;
// nothing for a file that is no such BMP (it is then read whole).
std::optional<Picture> loadBmpRows(const std::string& path)
{
    struct stat info { };
    FileDescriptor file(openForReading(path, info));
    constexpr std::size_t kHead = 1 << 16;
    if (file.fd < 0 || uint64_t(info.st_size) <= kHead)
        return std::nullopt;
    std::vector<uint8_t> head(kHead);
    if (::pread(file.fd, head.data(), head.size(), 0) != ssize_t(head.size())
        || formatFromSignature(head.data(), head.size()) != PictureFileFormat::Bmp)
        return std::nullopt;
    BmpHeader h;
    try {
        h = parseBmpHeader(head.data(), head.size()); // the palette lies in the first 64 KB
    } catch (const ImageError&) {
        return std::nullopt; // read whole, which gives the message
    }
    const std::size_t fileSize = std::size_t(info.st_size);
    try {
        return decodeBmpRows(h, fileSize - h.pixelOffset, [&](uint8_t* out, std::size_t offset, std::size_t size) {
            for (std::size_t done = 0; done < size;) {
                const ssize_t n = ::pread(file.fd, out + done, size - done, off_t(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                done += std::size_t(n);
            }
            return true;
        });
    } catch (const ImageError& e) {
        throw ImageError(withFileName(e.what(), path));
    }
}

} // namespace

Picture loadPicture(const std::string& path)
{
    const PictureFileFormat format = formatFromExtension(path);
    if (format == PictureFileFormat::Unknown)
        throw ImageError(withFileName("Неизвестный формат файла.", path));
    if (std::optional<Picture> rows = loadBmpRows(path))
        return std::move(*rows);
    // A buffer on huge pages when large: the file can be hundreds of MB.
    struct Buffer {
        uint8_t* data = nullptr;
        std::size_t size = 0;
        ~Buffer() { releasePixelMemory(data, size); }
    } buffer;
    const std::size_t size = readWholeFile(path, [&](std::size_t n) {
        buffer.size = std::max<std::size_t>(n, 1);
        buffer.data = static_cast<uint8_t*>(allocatePixelMemory(buffer.size));
        return buffer.data;
    });
    // The extension chooses the format, except that content which plainly is another known format
    // (a BMP saved under a ".jpg" name, say) is read as what it is, so that a file this program
    // wrote can always be read back.
    const PictureFileFormat byContent = formatFromSignature(buffer.data, size);
    try {
        return decodePicture(buffer.data, size, byContent == PictureFileFormat::Unknown ? format : byContent);
    } catch (const ImageError& e) {
        throw ImageError(withFileName(e.what(), path));
    }
}

PictureSummary summarizePicture(const std::string& path)
{
    const PictureFileFormat format = formatFromExtension(path);
    if (format == PictureFileFormat::Unknown)
        throw ImageError(withFileName("Неизвестный формат файла.", path));
    // The file is mapped, not read: the headers' pages are all that is touched.
    struct stat info { };
    FileDescriptor file(openForReading(path, info));
    if (file.fd < 0)
        throw ImageError(withReason(withFileName("Не удалось открыть файл.", path), errno));
    const std::size_t size = std::size_t(info.st_size);
    struct Mapping {
        void* data = MAP_FAILED;
        std::size_t size = 0;
        ~Mapping()
        {
            if (data != MAP_FAILED)
                ::munmap(data, size);
        }
    } mapping;
    if (size > 0) {
        mapping.data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
        if (mapping.data == MAP_FAILED)
            throw ImageError(withReason(withFileName("Ошибка чтения файла.", path), errno));
        mapping.size = size;
    }
    const auto* bytes = size > 0 ? static_cast<const uint8_t*>(mapping.data) : nullptr;
    const PictureFileFormat byContent = formatFromSignature(bytes, size);
    try {
        switch (byContent == PictureFileFormat::Unknown ? format : byContent) {
        case PictureFileFormat::Bmp:
            return readBmpSummary(bytes, size);
        case PictureFileFormat::Jpeg:
            return readJpegSummary(bytes, size);
        case PictureFileFormat::Png:
            return readPngSummary(bytes, size);
        case PictureFileFormat::Tiff:
            return readTiffSummary(bytes, size);
        case PictureFileFormat::Unknown:
            break;
        }
        throw ImageError(codec::kUnknownFormat);
    } catch (const ImageError& e) {
        throw ImageError(withFileName(e.what(), path));
    }
}

void saveBmp(const Picture& picture, const std::string& path)
{
    writeFileBytes(path, encodeBmp(picture));
}

void saveJpeg(const Picture& picture, const std::string& path, int quality)
{
    writeFileBytes(path, encodeJpeg(picture, quality));
}

} // namespace sift
