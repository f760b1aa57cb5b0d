#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sift {

/// Compression codes of the BMP info headers.
enum class BmpCompression : uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    Jpeg = 4,
    Png = 5,
    AlphaBitFields = 6
};

/// Everything decodeBmp needs from the headers of a BMP file, already checked against the file:
/// the size is sane, the palette and the start of the pixel data lie inside the file.
struct BmpHeader {
    int width = 0;
    int height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0; // 1, 4, 8, 16, 24 or 32
    BmpCompression compression = BmpCompression::Rgb;
    uint32_t redMask = 0; // channel masks of 16- and 32-bit files (defaults filled in for BI_RGB)
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    std::vector<Colour> palette; // 1-, 4- and 8-bit files only
    std::size_t pixelOffset = 0; // start of the pixel data in the file
    std::size_t pixelBytes = 0; // bytes from pixelOffset to the end of the file
    int dpiX = 0; // 0 when the file does not say
    int dpiY = 0;
    PixelFormat format = PixelFormat::Custom; // format of the decoded picture
};

/// Parses and checks the file header and the info header of a BMP in memory (core/OS2 1.x,
/// OS/2 2.x, info, V2..V5 headers). Throws ImageError with a user message on bad input.
BmpHeader parseBmpHeader(const uint8_t* data, std::size_t size);

/// Decodes an uncompressed BMP whose rows are stored as the picture keeps them (every depth but
/// RLE and unusual bit-field masks) row by row straight into the picture: read(out, offset, size)
/// puts the file's bytes at offset into out and answers false when the file ends before. Nothing
/// when the file needs decodeBmp; throws ImageError as decodeBmp does.
std::optional<Picture> decodeBmpRows(const BmpHeader& h, std::size_t pixelBytes,
    const std::function<bool(uint8_t* out, std::size_t offset, std::size_t size)>& read);

/// Dots per inch from pixels per metre, rounded to nearest; 0 for a value that is unset or absurd.
int dpiFromPelsPerMetre(int32_t pelsPerMetre);
/// Pixels per metre from dots per inch, rounded to nearest; 0 for 0 or negative dpi.
int32_t pelsPerMetreFromDpi(int dpi);

} // namespace sift
