#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sift {

/// Loads one file of a colour batch (grain, groats, bran evaluation, album): BMP or JPEG (or any
/// format the picture layer reads). 4-, 8- and 24-bit pictures come back as 24-bit copies; a picture
/// of any other depth (1, 15, 16, 32 bits) gives nothing, and the batch skips it without a row or a
/// message. A file that cannot be read or decoded throws ImageError.
///
/// The file is read into a buffer each thread keeps for its next file (releaseBatchReadBuffer frees
/// the calling thread's); the result and the messages are those of loadPicture.
std::optional<Picture> loadColourBatchPicture(const std::string& path);

/// Frees the calling thread's buffer of loadColourBatchPicture (a run over files calls it at its end;
/// worker threads free theirs when they end).
void releaseBatchReadBuffer() noexcept;

/// Calls releaseBatchReadBuffer when a run over files ends, on every way out.
struct BatchReadBufferRelease {
    BatchReadBufferRelease() = default;
    BatchReadBufferRelease(const BatchReadBufferRelease&) = delete;
    BatchReadBufferRelease& operator=(const BatchReadBufferRelease&) = delete;
    ~BatchReadBufferRelease() { releaseBatchReadBuffer(); }
};

/// The pixel rows of a 24-bit uncompressed BMP where the file was read, top row first, each B, G, R
/// per pixel: what decoding it would give, without the copy.
struct RawColourRows {
    const uint8_t* pixels = nullptr; ///< the file's first stored row
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    const uint8_t* row(int y) const { return pixels + stride * std::size_t(topDown ? y : height - 1 - y); }
};

/// One file of a colour batch as loadColourBatchPicture reads it. With rawRows set, a 24-bit
/// uncompressed BMP is left in the reading thread's buffer and comes back as rows (valid until the
/// thread reads its next file); any other picture of 4, 8 or 24 bits as a 24-bit picture; neither for
/// an unsupported depth. Throws as loadColourBatchPicture.
struct ColourBatchInput {
    std::optional<RawColourRows> rows;
    std::optional<Picture> picture;
};
ColourBatchInput readColourBatchInput(const std::string& path, bool rawRows);

/// Converts an already decoded picture the same way (nothing for an unsupported depth).
std::optional<Picture> colourBatchPicture(const Picture& picture);

/// Loads one file of the flour batch: a BMP that is not 1 bit per pixel gives nothing (skipped
/// without a row or a message). Throws ImageError when the file cannot be read or decoded.
std::optional<Picture> loadBinaryBatchPicture(const std::string& path);

} // namespace sift

namespace sift {

/// A generous estimate of the memory one file's analysis holds at its peak (decoded picture, map,
/// extract picture, lists), from the file's size: 12 times the size of a BMP (a 1-bit picture's map
/// takes 8 bytes per file byte), 40 times that of any other (compressed) file; 0 when the file
/// cannot be examined. Used to bound the number of workers.
std::size_t estimatedWorkingBytes(const std::string& path);

} // namespace sift
