// encodeJpeg through libjpeg into memory.

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/jpeg_error_manager.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <cstdlib>

namespace sift {

namespace {

// Owning the compressor and the output buffer together means every exit from encodeJpeg releases
// both, including the throw after a failed compress.
struct Encoder {
    jpeg_compress_struct cinfo {};
    JpegErrorManager errors;
    bool created = false;
    unsigned char* buffer = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long length = 0;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder()
    {
        // The struct is only destroyed once jpeg_create_compress has run.
        if (created)
            jpeg_destroy_compress(&cinfo);
        // std::free(nullptr) does nothing, which covers a failure before any output was written.
        std::free(buffer);
    }
};

// Compresses a 24-bit picture. Plain locals only (see JpegErrorManager).
bool compress(Encoder& e, const Picture& picture, int quality)
{
    e.cinfo.err = installJpegErrorManager(e.errors);
    // A fatal libjpeg error anywhere below lands back here with a nonzero value. The function then
    // returns false, and the caller reads the message from e.errors.
    if (setjmp(e.errors.jump))
        return false;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.length);
    e.cinfo.image_width = JDIMENSION(picture.width());
    e.cinfo.image_height = JDIMENSION(picture.height());
    e.cinfo.input_components = 3;
    // JCS_EXT_BGR lets libjpeg read the picture's B,G,R rows as they are.
    e.cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE); // libjpeg takes 0 as 1, its lowest quality
    // Density is written in dots per inch only when both axes are known. Otherwise the values set
    // by jpeg_set_defaults stay.
    if (picture.dpiX() > 0 && picture.dpiY() > 0) {
        e.cinfo.density_unit = 1;
        e.cinfo.X_density = UINT16(std::min(picture.dpiX(), 65535));
        e.cinfo.Y_density = UINT16(std::min(picture.dpiY(), 65535));
    }
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        // Rows are handed over in bands of up to 16 pointers into the picture.
        // jpeg_write_scanlines advances next_scanline by the number of rows it took.
        JSAMPROW rows[16];
        const JDIMENSION first = e.cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, e.cinfo.image_height - first);
        for (JDIMENSION k = 0; k < count; ++k)
            rows[k] = const_cast<JSAMPROW>(picture.row(int(first + k)));
        jpeg_write_scanlines(&e.cinfo, rows, count);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

} // namespace

std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality)
{
    if (picture.empty() || picture.bitsPerPixel() == 0)
        throw ImageError(codec::kEmptyPicture);
    // JPEG holds at most 65535 pixels a side.
    if (picture.width() > 65535 || picture.height() > 65535)
        throw ImageError(codec::kTooLarge);
    // A quality outside 0..100 is clamped rather than refused.
    quality = std::clamp(quality, 0, 100);
    Picture converted;
    const Picture* source = &picture;
    // A picture that is not 24-bit is converted into a local copy, so the caller's picture is left
    // as it is.
    if (picture.format() != PixelFormat::Bit24) {
        converted = picture.toBit24();
        source = &converted;
    }
    Encoder e;
    if (!compress(e, *source, quality))
        throw ImageError(jpegErrorText(e.errors));
    // The bytes are copied out because ~Encoder frees the malloc'ed buffer.
    return std::vector<uint8_t>(e.buffer, e.buffer + e.length);
}

} // namespace sift
