#pragma once

#include "imaging/picture.h"

#include <cstdint>
#include <string>

namespace sift::scan {

/// A picture as the scanner delivered it: a device-independent bitmap (1, 8 or 24 bits) with
/// the resolution it was scanned at, in pixels per metre as a bitmap header carries it.
/// Empty when nothing was scanned.
class ScannedImage {
public:
    ScannedImage() = default;
    /// Takes the picture; dpi is the resolution the device reported (0 when it reported none).
    ScannedImage(Picture picture, double dpiX, double dpiY);

    bool empty() const { return m_picture.empty(); }
    int width() const { return m_picture.width(); }
    int height() const { return m_picture.height(); }
    /// 1, 8 or 24.
    int bitCount() const { return m_picture.bitsPerPixel(); }
    int32_t pelsPerMetreX() const { return m_pelsPerMetreX; }
    int32_t pelsPerMetreY() const { return m_pelsPerMetreY; }
    /// The scan resolution in whole dots per inch from the vertical pixels per metre, rounded to
    /// nearest (round(ppm * 25.4 / 1000)); 0 when unknown.
    int dpi() const;
    const Picture& picture() const { return m_picture; }

    /// A copy of the picture for a window, its dpi set from the pixels per metre. Throws
    /// std::bad_alloc or ImageError when the copy cannot be made.
    Picture toPicture() const;
    /// Releases the pixels; the image becomes empty.
    void release();

private:
    Picture m_picture;
    int32_t m_pelsPerMetreX = 0;
    int32_t m_pelsPerMetreY = 0;
};

/// Results of writeScannedImage: 0 when written, else one of these.
constexpr int kWriteCancelled = -1; ///< the user cancelled the choice of a file (callers' dialogs)
constexpr int kWriteBadName = -2; ///< bad name, missing folder or access denied
constexpr int kWriteBadFormat = -3; ///< the name asks for a format the picture cannot be written in
constexpr int kWriteDiskFull = -4; ///< no room left on the disk

/// Writes the scan as an uncompressed BMP at its own bit depth, the pixels per metre in the
/// header exactly as scanned. The name must end in ".bmp" or ".dib" (any case) or have no
/// extension; another extension gives kWriteBadFormat and writes nothing. A write that fails
/// part-way removes the file it created. Returns 0 or a negative result above.
int writeScannedImage(const ScannedImage& image, const std::string& path);

} // namespace sift::scan
