/*
 * Builds PNG and TIFF files in memory with libpng and libtiff, so the decoders can be fed bytes of
 * known content. PngLayout and TiffLayout hold the header values, plus rows already packed as each
 * format stores them. buildPng streams libpng's output into a vector through appendPng. buildTiff
 * writes a temporary file, because TIFFOpen takes a path, then reads the file back and deletes it.
 * Each builder reports failure with ADD_FAILURE and returns an empty vector.
 */
#pragma once

// Writes small PNG and TIFF files with libpng and libtiff for the courtesy-reader tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <png.h>
#include <tiffio.h>

namespace sift::testing {

struct PngLayout {
    uint32_t width = 1;
    uint32_t height = 1;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    std::vector<png_color> palette;
    // Zero means no pHYs chunk is written.
    uint32_t pixelsPerMetre = 0;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows; // packed as PNG stores them
};

// libpng calls this for each block of output. The io pointer is the vector handed to
// png_set_write_fn.
inline void appendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<uint8_t> buildPng(const PngLayout& s)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports errors by jumping back here. The structs are
    // then freed and an empty vector is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed to write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
        s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette is written only when one is given; the palette colour type needs it.
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (s.pixelsPerMetre)
        png_set_pHYs(png, info, s.pixelsPerMetre, s.pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // png_write_image takes one pointer per row and runs the interlace passes itself, so rows must
    // hold at least height entries.
    std::vector<png_bytep> rows;
    for (const auto& r : s.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct TiffLayout {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t bitsPerSample = 8;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    // The vector is split into three equal tables of size / 3 entries each.
    std::vector<uint16_t> colourMap; // red, green and blue tables one after the other
    // Zero means no resolution tags are written.
    float resolution = 0;
    uint16_t resolutionUnit = RESUNIT_INCH;
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 2;
    uint16_t orientation = 0; // 0: no tag (top left)
    std::vector<std::vector<uint8_t>> rows;
};

inline std::vector<uint8_t> buildTiff(const TiffLayout& s)
{
    // ctest runs test cases as parallel processes: the name must be the process's own.
    const std::string path = ::testing::TempDir() + "/siftlab_fixture_" + std::to_string(::getpid()) + ".tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) {
        ADD_FAILURE() << "cannot create " << path;
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
    if (s.orientation != 0)
        TIFFSetField(tif, TIFFTAG_ORIENTATION, s.orientation);
    if (!s.colourMap.empty()) {
        const std::size_t n = s.colourMap.size() / 3;
        // The colour map tag takes three separate pointers, so the one vector is passed as its
        // three thirds.
        TIFFSetField(tif, TIFFTAG_COLORMAP, s.colourMap.data(), s.colourMap.data() + n, s.colourMap.data() + 2 * n);
    }
    if (s.resolution > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, s.resolution);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, s.resolution);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, s.resolutionUnit);
    }
    for (uint32_t y = 0; y < s.height; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(s.rows[y].data()), y, 0);
    // TIFFClose writes out the directory. The file must be complete before it is read back.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

} // namespace sift::testing
