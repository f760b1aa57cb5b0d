#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sift {

/// File formats the picture layer reads or writes.
enum class PictureFileFormat { Unknown, Bmp, Jpeg, Png, Tiff };

/// Format chosen by a file name's extension (case-insensitive): bmp/dib, jpg/jpeg, png, tif/tiff.
PictureFileFormat formatFromExtension(const std::string& path);
/// Format recognised by the first bytes of a file; Unknown when none matches.
PictureFileFormat formatFromSignature(const uint8_t* data, std::size_t size);

/// Decodes a BMP held in memory (1/4/8/16/24/32 bits, RLE4/RLE8, bottom-up or top-down rows,
/// core/OS2, info, V4 and V5 headers). The picture keeps the file's bit depth: 16-bit files give
/// Bit15 (5-5-5) or Bit16 (5-6-5 bit fields), other 16-bit masks are converted to 24 bits.
/// A pixel whose palette index lies past a short palette makes the file an error (never a read
/// past the palette). Throws ImageError with a one-line message.
Picture decodeBmp(const uint8_t* data, std::size_t size);
/// Encodes a picture as an uncompressed BMP at the picture's own bit depth.
std::vector<uint8_t> encodeBmp(const Picture& picture);

/// Decodes a JPEG into a 24-bit picture. Throws ImageError.
Picture decodeJpeg(const uint8_t* data, std::size_t size);
/// Encodes a picture (any depth, converted to 24 bits first) as JPEG with quality 0..100
/// (values outside are clamped; 0 is the encoder's lowest quality).
std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality);

/// Decodes a PNG (into 1, 8 or 24 bits, whichever is nearest to the file's). Throws ImageError.
Picture decodePng(const uint8_t* data, std::size_t size);
/// Decodes the first page of a TIFF (into 1, 8 or 24 bits). Throws ImageError.
Picture decodeTiff(const uint8_t* data, std::size_t size);

/// Decodes a picture held in memory with the decoder of the given format. Throws ImageError.
Picture decodePicture(const uint8_t* data, std::size_t size, PictureFileFormat format);

/// Reads a whole file into memory; throws ImageError naming the file when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);
/// Replaces a file by bytes as a whole (see AtomicFile); throws ImageError naming the file and the
/// system's reason on failure, the old file unchanged then.
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

/// Loads a picture file; the format is chosen by the extension (an unknown extension is an
/// error), unless the first bytes plainly are another known format, which then decides.
/// Throws ImageError with a one-line message naming the file.
Picture loadPicture(const std::string& path);

/// What `info` shows of a picture file: the size, depth, palette entries and resolution the
/// picture would have when loaded.
struct PictureSummary {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Bit24;
    std::size_t paletteSize = 0;
    int dpiX = 0;
    int dpiY = 0;
};

/// The summary of a JPEG from its headers alone: no scan is decoded, so a file of a thousand
/// progressive scans costs no more than any other. Throws ImageError as decodeJpeg would for
/// the headers.
PictureSummary readJpegSummary(const uint8_t* data, std::size_t size);

/// The summaries of a PNG, a TIFF and a BMP from their headers alone, with the checks their
/// decoders make before allocating the picture. Throw ImageError.
PictureSummary readPngSummary(const uint8_t* data, std::size_t size);
PictureSummary readTiffSummary(const uint8_t* data, std::size_t size);
PictureSummary readBmpSummary(const uint8_t* data, std::size_t size);

/// The summary of the picture file at path from its headers (nothing of the picture is decoded or
/// allocated). Throws ImageError naming the file.
PictureSummary summarizePicture(const std::string& path);
/// Writes a BMP at the picture's bit depth, whatever the extension. Throws ImageError.
void saveBmp(const Picture& picture, const std::string& path);
/// Writes a JPEG with quality 0..100. Throws ImageError.
void saveJpeg(const Picture& picture, const std::string& path, int quality);

} // namespace sift
