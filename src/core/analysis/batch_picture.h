#pragma once

#include "imaging/picture.h"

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
