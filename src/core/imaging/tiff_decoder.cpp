// decodeTiff through libtiff's RGBA interface, into 1, 8 or 24 bits.

#include "base/image_error.h"
#include "imaging/codec_messages.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace sift {

namespace {

struct TiffSource {
    const uint8_t* data;
    std::size_t size;
    std::size_t position;
};

tmsize_t readProc(thandle_t handle, void* out, tmsize_t length)
{
    auto* s = static_cast<TiffSource*>(handle);
    if (length < 0)
        return -1;
    const std::size_t n = std::min<std::size_t>(std::size_t(length), s->size - s->position);
    std::memcpy(out, s->data + s->position, n);
    s->position += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<TiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->position;
    else if (whence == SEEK_END)
        base = s->size;
    const uint64_t target = base + offset;
    if (target < base || target > s->size)
        return toff_t(-1);
    s->position = std::size_t(target);
    return target;
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) { }

// libtiff's messages are not printed; its failures show as false returns.
int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Whether the compressed strips (or tiles) of the file can hold the picture its tags claim. Each
// compression packs at most so many bytes into one: stored data 1:1; PackBits 128 bytes from a
// 2-byte run, 64:1; Deflate 1032:1 (zlib's limit); LZW 4096 bytes from one 12-bit code, 2731:1;
// JPEG one bit at least for an 8 x 8 block of 3 bytes a pixel, 1536:1. The CCITT fax codings spend
// at least one bit a row whatever its width. Other compressions (ZSTD, LZMA, JBIG, PixarLog, and
// codes nobody defined) have no such bound, or none this program knows: they are refused. Checked
// before anything of the picture's size is allocated, so a file of a hundred bytes claiming
// 23170 x 23170 pixels costs nothing.
bool compressedDataCanHold(
    TIFF* tif, std::size_t fileSize, uint32_t width, uint32_t height, uint16_t bits, uint16_t samples)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);

    // The compressed bytes: the strip or tile byte counts, never more than the file holds.
    const bool tiled = TIFFIsTiled(tif) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t* counts = nullptr;
    uint64_t compressed = 0;
    if (TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
        for (uint32_t i = 0; i < pieces && compressed < fileSize; ++i)
            compressed += std::min<uint64_t>(counts[i], fileSize);
    }
    compressed = std::min<uint64_t>(compressed, fileSize);

    // The picture's bytes as stored before compression (long double: the factors come from the file).
    const long double rowBytes = planar == PLANARCONFIG_SEPARATE
        ? (long double)samples * std::ceil((long double)width * bits / 8)
        : std::ceil((long double)width * bits * samples / 8);
    const long double raw = rowBytes * height;

    switch (compression) {
    case COMPRESSION_NONE:
        return raw <= (long double)compressed;
    case COMPRESSION_PACKBITS:
        return raw <= 64.0L * compressed + 128;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return raw <= 1032.0L * compressed + 1032;
    case COMPRESSION_LZW:
        return raw <= 2731.0L * compressed + 4096;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        return raw <= 1536.0L * compressed + 1536;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return (long double)height * (planar == PLANARCONFIG_SEPARATE ? samples : 1) <= 8.0L * compressed;
    default:
        return false;
    }
}

bool knownCompression(TIFF* tif)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return true;
    default:
        return false;
    }
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFreer {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
};

using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the first page and checks its claimed size against the caps and its data; throws ImageError.
TiffHandle openChecked(const uint8_t* data, std::size_t size, TiffSource& source, Header& h)
{
    const bool little = size >= 4 && data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && !data[3];
    const bool big = size >= 4 && data[0] == 'M' && data[1] == 'M' && !data[2] && (data[3] == 42 || data[3] == 43);
    if (!little && !big)
        throw ImageError(codec::kUnknownFormat);

    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxPictureBytes));
    source = TiffSource { data, size, 0 };
    TiffHandle tif(TIFFClientOpenExt("memory", "rm", &source, readProc, writeProc, seekProc, closeProc, sizeProc,
        mapProc, unmapProc, options.get()));
    if (!tif)
        throw ImageError(codec::kTiffDamaged);

    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &h.width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h.height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &h.bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &h.samples);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &h.photometric);
    if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF)
        throw ImageError(codec::kBadSize);
    if (uint64_t(h.width) * h.height > kMaxPictureBytes / 3)
        throw ImageError(codec::kTooLarge);
    checkPicturePixels(h.width, h.height);
    if (!knownCompression(tif.get()))
        throw ImageError(codec::kTiffCompression);
    if (!compressedDataCanHold(tif.get(), size, h.width, h.height, h.bits, h.samples))
        throw ImageError(codec::kDataTooSmall);
    return tif;
}

// The depth decodeTiff gives the picture.
PixelFormat pictureFormat(const Header& h)
{
    const bool grey
        = h.samples == 1 && (h.photometric == PHOTOMETRIC_MINISBLACK || h.photometric == PHOTOMETRIC_MINISWHITE);
    const bool palette = h.samples == 1 && h.photometric == PHOTOMETRIC_PALETTE && h.bits <= 8;
    if (grey && h.bits <= 8 && h.bits > 1)
        return PixelFormat::Bit8;
    if ((grey || palette) && h.bits == 1)
        return PixelFormat::Bit1;
    return palette ? PixelFormat::Bit8 : PixelFormat::Bit24;
}

void readResolution(TIFF* tif, int& dpiX, int& dpiY)
{
    float resX = 0, resY = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resX) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resY)) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
        const double x = resX * scale, y = resY * scale;
        if (x >= 1 && y >= 1 && x < 1e6 && y < 1e6) {
            dpiX = int(std::lround(x));
            dpiY = int(std::lround(y));
        }
    }
}

// Rows decoded through libtiff's RGBA interface at a time: whole strips (or tile rows), at least
// 64 rows, so that only a band of the picture is ever held at 4 bytes a pixel.
uint32_t bandRows(TIFF* tif, uint32_t height)
{
    uint32_t unit = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    const uint32_t units = std::max<uint32_t>(1, 64 / unit);
    return std::min<uint32_t>(height, unit * units);
}

} // namespace

PictureSummary readTiffSummary(const uint8_t* data, std::size_t size)
{
    TiffSource source {};
    Header h;
    TiffHandle tif = openChecked(data, size, source, h);
    PictureSummary out;
    out.width = int(h.width);
    out.height = int(h.height);
    out.format = pictureFormat(h);
    out.paletteSize = out.format == PixelFormat::Bit1 ? 2 : out.format == PixelFormat::Bit8 ? 256 : 0;
    readResolution(tif.get(), out.dpiX, out.dpiY);
    return out;
}

Picture decodeTiff(const uint8_t* data, std::size_t size)
{
    TiffSource source {};
    Header h;
    TiffHandle tif = openChecked(data, size, source, h);
    const uint32_t width = h.width, height = h.height;

    TIFFRGBAImage image {};
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), message) || !TIFFRGBAImageBegin(&image, tif.get(), 1, message))
        throw ImageError(codec::kTiffDamaged);
    struct ImageEnd {
        TIFFRGBAImage& image;
        ~ImageEnd() { TIFFRGBAImageEnd(&image); }
    } end { image };
    image.req_orientation = ORIENTATION_TOPLEFT;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    // libtiff turns these upside down band by band: a band's first file row comes out last.
    const bool flipped = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT
        || orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;

    // A band at a time, straight into the picture: 24 bits, or 8-bit grey levels (indices into the
    // default grey ramp). 1-bit and palette files are reduced after.
    const PixelFormat format = pictureFormat(h);
    const bool grey8 = format == PixelFormat::Bit8 && h.photometric != PHOTOMETRIC_PALETTE;
    Picture picture(int(width), int(height), grey8 ? PixelFormat::Bit8 : PixelFormat::Bit24);
    const uint32_t band = bandRows(tif.get(), height);
    std::unique_ptr<uint32_t[]> raster(new uint32_t[std::size_t(width) * band]);
    for (uint32_t first = 0; first < height; first += band) {
        const uint32_t rows = std::min(band, height - first);
        image.row_offset = int(first);
        image.col_offset = 0;
        // stop = 1: the first damaged strip ends the read, rather than leaving its rows blank and
        // carrying on to a picture of whatever the damage made of the size.
        if (!TIFFRGBAImageGet(&image, raster.get(), width, rows))
            throw ImageError(codec::kTiffDamaged);
        for (uint32_t k = 0; k < rows; ++k) {
            const uint32_t y = flipped ? height - first - rows + k : first + k;
            const uint32_t* s = raster.get() + std::size_t(k) * width;
            uint8_t* d = picture.row(int(y));
            if (grey8) {
                for (uint32_t x = 0; x < width; ++x)
                    d[x] = uint8_t(TIFFGetR(s[x]));
            } else {
                for (uint32_t x = 0; x < width; ++x, d += 3) {
                    d[0] = uint8_t(TIFFGetB(s[x]));
                    d[1] = uint8_t(TIFFGetG(s[x]));
                    d[2] = uint8_t(TIFFGetR(s[x]));
                }
            }
        }
    }
    raster.reset();
    if (format == PixelFormat::Bit1)
        picture = picture.toBit1();
    else if (format == PixelFormat::Bit8 && !grey8)
        picture = picture.toBit8(); // exact: at most 256 colours

    int dpiX = 0, dpiY = 0;
    readResolution(tif.get(), dpiX, dpiY);
    if (dpiX > 0)
        picture.setDpi(dpiX, dpiY);
    return picture;
}

} // namespace sift
