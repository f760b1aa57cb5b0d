// decodeJpeg through libjpeg (libjpeg-turbo): rows are decoded straight into the picture as B,G,R.

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/jpeg_error_manager.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <jerror.h>

namespace sift {

namespace {

// More scans than any real progressive file has: libjpeg's standard progression writes 10 scans for
// a colour picture and 6 for a grey one, and encoders that search for a smaller script stay below
// 20. A damaged or hostile file can hold thousands of tiny refinement scans, each costing a pass
// over every coefficient of the picture (998 scans took 36 s); 32 keeps that to a few passes more
// than any real file needs. codec::kJpegTooManyScans names the number.
constexpr long kMaxScans = 32;
// Rows handed to libjpeg at a time.
constexpr JDIMENSION kBand = 16;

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
        auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        manager->code = kJpegTooManyScansCode;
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

bool startDecoding(Decoder& d)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.cinfo);
    return true;
}

bool finishDecoding(Decoder& d)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// Decodes the next `count` rows (at most kBand) into `rows` as B,G,R. CMYK rows go through
// `cmykRow` (4 bytes a pixel) and are converted. Plain locals only (see JpegErrorManager).
bool readRows(Decoder& d, JSAMPROW* rows, JDIMENSION count, uint8_t* cmykRow)
{
    if (setjmp(d.errors.jump))
        return false;
    if (!d.cmyk) {
        for (JDIMENSION done = 0; done < count;) {
            const JDIMENSION n = jpeg_read_scanlines(&d.cinfo, rows + done, count - done);
            if (n == 0)
                break;
            done += n;
        }
        return true;
    }
    // Adobe writes CMYK inverted (0 = full ink); other writers store it plainly.
    const bool inverted = d.cinfo.saw_Adobe_marker;
    for (JDIMENSION k = 0; k < count; ++k) {
        JSAMPROW in = cmykRow;
        if (jpeg_read_scanlines(&d.cinfo, &in, 1) != 1)
            break;
        uint8_t* out = rows[k];
        for (JDIMENSION x = 0; x < d.cinfo.output_width; ++x, out += 3) {
            const uint8_t* s = cmykRow + 4 * x;
            unsigned c = s[0], m = s[1], yl = s[2], key = s[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yl = 255 - yl;
                key = 255 - key;
            }
            out[0] = uint8_t(yl * key / 255);
            out[1] = uint8_t(m * key / 255);
            out[2] = uint8_t(c * key / 255);
        }
    }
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

// Whether the entropy-coded data left after the headers can hold the picture the header claims.
// Every 8 x 8 block of every component is coded at least once with a Huffman code of at least one
// bit (its DC value, in the first scan that carries the component), so a file needs at least one
// byte per 8 blocks. A 190-byte file claiming 18000 x 18000 would otherwise make a progressive
// decoder allocate its 1.9 GB of coefficients before finding the data missing. Arithmetic coding
// can spend less than a bit on a block; those files are bounded by the pixel cap alone.
bool dataCanHoldBlocks(const jpeg_decompress_struct& cinfo)
{
    if (cinfo.arith_code)
        return true;
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    const uint64_t left = cinfo.src ? uint64_t(cinfo.src->bytes_in_buffer) : 0;
    return blocks <= 8 * left + 8;
}

// The checks of the header's size shared by the summary and the decoder; throws ImageError.
void checkSize(const jpeg_decompress_struct& cinfo)
{
    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    if (width <= 0 || height <= 0)
        throw ImageError(codec::kBadSize);
    const std::size_t stride = rowStride(width, PixelFormat::Bit24);
    if (stride == 0 || stride > kMaxPictureBytes / std::size_t(height))
        throw ImageError(codec::kTooLarge);
    if (!dataCanHoldBlocks(cinfo)) {
        // A file without its end marker was cut short; one with it is damaged.
        const bool ended = cinfo.src && cinfo.src->bytes_in_buffer >= 2
            && cinfo.src->next_input_byte[cinfo.src->bytes_in_buffer - 2] == 0xFF
            && cinfo.src->next_input_byte[cinfo.src->bytes_in_buffer - 1] == JPEG_EOI;
        throw ImageError(ended ? codec::kDataTooSmall : codec::kTruncated);
    }
    checkPicturePixels(uint64_t(width), uint64_t(height));
}

// The message for a failed step; running out of data counts as truncation whatever followed.
std::string failure(const Decoder& d)
{
    return d.errors.truncated ? std::string(codec::kTruncated) : jpegErrorText(d.errors);
}

} // namespace

PictureSummary readJpegSummary(const uint8_t* data, std::size_t size)
{
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        throw ImageError(codec::kUnknownFormat);
    Decoder d;
    if (!readHeader(d, data, size))
        throw ImageError(failure(d));
    if (d.cinfo.out_color_space == JCS_UNKNOWN)
        throw ImageError(codec::kJpegColourSpace);
    checkSize(d.cinfo);
    const int width = int(d.cinfo.output_width);
    const int height = int(d.cinfo.output_height);
    PictureSummary out;
    out.width = width;
    out.height = height;
    out.format = PixelFormat::Bit24;
    Picture probe(1, 1, PixelFormat::Bit24);
    setDensity(d.cinfo, probe);
    out.dpiX = probe.dpiX();
    out.dpiY = probe.dpiY();
    return out;
}

Picture decodeJpeg(const uint8_t* data, std::size_t size)
{
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        throw ImageError(codec::kUnknownFormat);
    Decoder d;
    if (!readHeader(d, data, size))
        throw ImageError(failure(d));
    if (d.cinfo.out_color_space == JCS_UNKNOWN)
        throw ImageError(codec::kJpegColourSpace);

    checkSize(d.cinfo);
    const int width = int(d.cinfo.output_width);
    const int height = int(d.cinfo.output_height);
    const std::size_t stride = rowStride(width, PixelFormat::Bit24);

    if (!startDecoding(d))
        throw ImageError(failure(d));

    // The first band goes into a small buffer: data that ends at once is refused before the
    // picture is allocated. Later bands are decoded in place.
    std::vector<uint8_t> cmykRow(d.cmyk ? std::size_t(width) * 4 : 0);
    const JDIMENSION firstCount = std::min<JDIMENSION>(kBand, JDIMENSION(height));
    std::vector<uint8_t> firstBand(stride * firstCount);
    JSAMPROW rows[kBand];
    for (JDIMENSION k = 0; k < firstCount; ++k)
        rows[k] = firstBand.data() + k * stride;
    if (!readRows(d, rows, firstCount, cmykRow.data()))
        throw ImageError(failure(d));
    if (d.errors.truncated)
        throw ImageError(codec::kTruncated);

    Picture picture(width, height, PixelFormat::Bit24);
    setDensity(d.cinfo, picture);
    for (JDIMENSION k = 0; k < firstCount; ++k)
        std::memcpy(picture.row(int(k)), rows[k], stride);
    while (d.cinfo.output_scanline < JDIMENSION(height)) {
        const JDIMENSION first = d.cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBand, JDIMENSION(height) - first);
        for (JDIMENSION k = 0; k < count; ++k)
            rows[k] = picture.row(int(first + k));
        if (!readRows(d, rows, count, cmykRow.data()))
            throw ImageError(failure(d));
        if (d.errors.truncated)
            throw ImageError(codec::kTruncated); // stop at once rather than decode filler
        if (d.cinfo.output_scanline == first)
            throw ImageError(codec::kJpegDamaged);
    }
    if (!finishDecoding(d))
        throw ImageError(failure(d));
    return picture;
}

} // namespace sift
