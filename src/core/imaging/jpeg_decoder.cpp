// decodeJpeg through libjpeg (libjpeg-turbo): rows are decoded straight into the picture as B,G,R.

#include "imaging/codec_messages.h"
#include "imaging/image_error.h"
#include "imaging/jpeg_error_manager.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <jerror.h>

namespace sift {

namespace {

// More scans than any real progressive file has; a damaged file can announce thousands, each
// costing a pass over the whole picture.
constexpr long kMaxScans = 1000;

struct Decoder {
    jpeg_decompress_struct cinfo {};
    JpegErrorManager errors;
    jpeg_progress_mgr progress {};
    bool created = false;
    bool cmyk = false;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

void limitScans(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        d->err->msg_code = JERR_IMAGE_TOO_BIG; // reported as too large, which it is in effect
        auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        manager->code = d->err->msg_code;
        std::snprintf(manager->message, sizeof manager->message, "too many scans");
        std::longjmp(manager->jump, 1);
    }
}

// Reads the headers and chooses the output colour space. Plain locals only (see JpegErrorManager).
bool readHeader(Decoder& d, const uint8_t* data, std::size_t size)
{
    d.cinfo.err = installJpegErrorManager(d.errors);
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // The memory manager refuses more than the picture cap (progressive files keep every
    // coefficient in memory).
    d.cinfo.mem->max_memory_to_use = long(kMaxPictureBytes);
    d.progress.progress_monitor = limitScans;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
        d.cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.cinfo.out_color_space = JCS_CMYK;
        d.cmyk = true;
        break;
    default:
        d.cinfo.out_color_space = JCS_UNKNOWN;
        return true;
    }
    jpeg_calc_output_dimensions(&d.cinfo);
    return true;
}

// Decodes all rows into the picture; CMYK rows go through `cmykRow` (4 bytes a pixel).
bool readRows(Decoder& d, Picture& picture, uint8_t* cmykRow)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.cinfo);
    const JDIMENSION height = d.cinfo.output_height;
    const JDIMENSION width = d.cinfo.output_width;
    // Adobe writes CMYK inverted (0 = full ink); other writers store it plainly.
    const bool inverted = d.cinfo.saw_Adobe_marker;
    while (d.cinfo.output_scanline < height) {
        if (!d.cmyk) {
            JSAMPROW rows[16];
            const JDIMENSION first = d.cinfo.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, height - first);
            for (JDIMENSION k = 0; k < count; ++k)
                rows[k] = picture.row(int(first + k));
            jpeg_read_scanlines(&d.cinfo, rows, count);
            continue;
        }
        const int y = int(d.cinfo.output_scanline);
        JSAMPROW row = cmykRow;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
        uint8_t* out = picture.row(y);
        for (JDIMENSION x = 0; x < width; ++x, out += 3) {
            const uint8_t* s = cmykRow + 4 * x;
            unsigned c = s[0], m = s[1], yl = s[2], k = s[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yl = 255 - yl;
                k = 255 - k;
            }
            out[0] = uint8_t(yl * k / 255);
            out[1] = uint8_t(m * k / 255);
            out[2] = uint8_t(c * k / 255);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// Resolution from the JFIF header: dots per inch, or per centimetre converted; 0 otherwise.
void setDensity(const jpeg_decompress_struct& cinfo, Picture& picture)
{
    if (!cinfo.saw_JFIF_marker || cinfo.X_density == 0 || cinfo.Y_density == 0)
        return;
    if (cinfo.density_unit == 1)
        picture.setDpi(cinfo.X_density, cinfo.Y_density);
    else if (cinfo.density_unit == 2)
        picture.setDpi(int(std::lround(cinfo.X_density * 2.54)), int(std::lround(cinfo.Y_density * 2.54)));
}

} // namespace

Picture decodeJpeg(const uint8_t* data, std::size_t size)
{
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8)
        throw ImageError(codec::kUnknownFormat);
    Decoder d;
    if (!readHeader(d, data, size))
        throw ImageError(jpegErrorText(d.errors));
    if (d.cinfo.out_color_space == JCS_UNKNOWN)
        throw ImageError(codec::kJpegColourSpace);

    const int width = int(d.cinfo.output_width);
    const int height = int(d.cinfo.output_height);
    if (width <= 0 || height <= 0)
        throw ImageError(codec::kBadSize);
    const std::size_t stride = rowStride(width, PixelFormat::Bit24);
    if (stride == 0 || stride > kMaxPictureBytes / std::size_t(height))
        throw ImageError(codec::kTooLarge);

    Picture picture(width, height, PixelFormat::Bit24);
    setDensity(d.cinfo, picture);
    std::vector<uint8_t> cmykRow(d.cmyk ? std::size_t(width) * 4 : 0);
    if (!readRows(d, picture, cmykRow.data()))
        throw ImageError(jpegErrorText(d.errors));
    if (d.errors.truncated)
        throw ImageError(codec::kTruncated);
    return picture;
}

} // namespace sift
