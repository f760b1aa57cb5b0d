/*
 * Keeps a scanned picture with its resolution in whole pixels per metre and writes it as a BMP.
 * dpi() and the written header both come from those stored values. writeScannedImage encodes,
 * patches the header's resolution and writes atomically, turning each failure into a negative
 * result.
 */
#include "acquisition/scanned_image.h"

#include "base/atomic_file.h"
#include "base/image_error.h"
#include "imaging/bmp_header.h"
#include "imaging/picture_io.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace sift::scan {

namespace {

// 600 dpi gives 600 / 0.0254 = 23622.05, stored as 23622; zero, negative, NaN or infinite dpi give
// 0, meaning unknown.
int32_t pelsPerMetre(double dpi)
{
    if (!(dpi > 0) || !std::isfinite(dpi))
        return 0;
    return int32_t(std::lround(dpi / 0.0254));
}

void put32(uint8_t* p, int32_t value)
{
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool writableExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext.empty() || ext == ".bmp" || ext == ".dib";
}

int resultFromErrno(int error)
{
    // Only running out of space maps to kWriteDiskFull; every other errno counts as a bad name.
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? kWriteDiskFull : kWriteBadName;
}

} // namespace

ScannedImage::ScannedImage(Picture picture, double dpiX, double dpiY)
    : m_picture(std::move(picture))
    , m_pelsPerMetreX(pelsPerMetre(dpiX))
    , m_pelsPerMetreY(pelsPerMetre(dpiY))
{
    m_picture.setDpi(dpiFromPelsPerMetre(m_pelsPerMetreX), dpiFromPelsPerMetre(m_pelsPerMetreY));
}

int ScannedImage::dpi() const
{
    // 23622 * 25.4 / 1000 = 599.998, which rounds back to 600.
    return int(std::lround(double(m_pelsPerMetreY) * 25.4 / 1000.0));
}

Picture ScannedImage::toPicture() const
{
    return m_picture;
}

void ScannedImage::release()
{
    *this = ScannedImage();
}

int writeScannedImage(const ScannedImage& image, const std::string& path)
{
    if (path.empty())
        return kWriteBadName;
    if (!writableExtension(path) || image.empty())
        return kWriteBadFormat;
    std::vector<uint8_t> bytes;
    try {
        bytes = encodeBmp(image.picture());
    } catch (const ImageError&) {
        return kWriteBadFormat;
    } catch (const std::bad_alloc&) {
        return kWriteDiskFull;
    }
    // The header's resolution fields carry the scan's own pixels per metre, not the whole-dpi
    // value the picture keeps.
    put32(bytes.data() + 14 + 24, image.pelsPerMetreX());
    // The 14-byte file header comes first, and the info header holds horizontal and vertical
    // pixels per metre at its offsets 24 and 28, little-endian as put32 writes them.
    put32(bytes.data() + 14 + 28, image.pelsPerMetreY());

    struct stat before { };
    if (::stat(path.c_str(), &before) == 0 && S_ISDIR(before.st_mode))
        return kWriteBadName;
    // Whole or not at all: a full disk or a kill while writing leaves the old file (or none).
    try {
        writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const FileError& e) {
        return resultFromErrno(e.error());
    }
    return 0;
}

} // namespace sift::scan
