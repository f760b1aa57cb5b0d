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
// at least one bit a row whatever its width. Other compressions are not bounded here. Checked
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
        return true;
    }
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFreer {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

} // namespace

Picture decodeTiff(const uint8_t* data, std::size_t size)
{
    const bool little = size >= 4 && data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && !data[3];
    const bool big = size >= 4 && data[0] == 'M' && data[1] == 'M' && !data[2] && (data[3] == 42 || data[3] == 43);
    if (!little && !big)
        throw ImageError(codec::kUnknownFormat);

    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxPictureBytes));
    TiffSource source { data, size, 0 };
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &source, readProc, writeProc, seekProc,
        closeProc, sizeProc, mapProc, unmapProc, options.get()));
    if (!tif)
        throw ImageError(codec::kTiffDamaged);

    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        throw ImageError(codec::kBadSize);
    // The RGBA raster takes 4 bytes a pixel; it and the 24-bit picture must both fit the cap.
    if (uint64_t(width) * height > kMaxPictureBytes / 4)
        throw ImageError(codec::kTooLarge);
    if (!compressedDataCanHold(tif.get(), size, width, height, bits, samples))
        throw ImageError(codec::kDataTooSmall);

    std::unique_ptr<uint32_t[]> raster(new uint32_t[std::size_t(width) * height]);
    // stop = 1: the first damaged strip ends the read, rather than leaving its rows blank and
    // carrying on to a picture of whatever the damage made of the size.
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.get(), ORIENTATION_TOPLEFT, 1))
        throw ImageError(codec::kTiffDamaged);

    const bool grey = samples == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    const bool palette = samples == 1 && photometric == PHOTOMETRIC_PALETTE && bits <= 8;
    Picture picture;
    if (grey && bits <= 8 && bits > 1) {
        // Grey levels become indices into the default grey ramp.
        picture = Picture(int(width), int(height), PixelFormat::Bit8);
        for (uint32_t y = 0; y < height; ++y) {
            const uint32_t* s = raster.get() + std::size_t(y) * width;
            uint8_t* d = picture.row(int(y));
            for (uint32_t x = 0; x < width; ++x)
                d[x] = uint8_t(TIFFGetR(s[x]));
        }
    } else {
        picture = Picture(int(width), int(height), PixelFormat::Bit24);
        for (uint32_t y = 0; y < height; ++y) {
            const uint32_t* s = raster.get() + std::size_t(y) * width;
            uint8_t* d = picture.row(int(y));
            for (uint32_t x = 0; x < width; ++x, d += 3) {
                d[0] = uint8_t(TIFFGetB(s[x]));
                d[1] = uint8_t(TIFFGetG(s[x]));
                d[2] = uint8_t(TIFFGetR(s[x]));
            }
        }
        raster.reset();
        if ((grey || palette) && bits == 1)
            picture = picture.toBit1();
        else if (palette)
            picture = picture.toBit8(); // exact: at most 256 colours
    }

    float resX = 0, resY = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &resX) && TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &resY)) {
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
        const double dpiX = resX * scale, dpiY = resY * scale;
        if (dpiX >= 1 && dpiY >= 1 && dpiX < 1e6 && dpiY < 1e6)
            picture.setDpi(int(std::lround(dpiX)), int(std::lround(dpiY)));
    }
    return picture;
}

} // namespace sift
