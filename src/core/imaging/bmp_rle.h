#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>

namespace sift {

/// Walks BI_RLE8 or BI_RLE4 data meant for a width x height picture without writing anything,
/// so that a damaged file is refused before its picture is allocated. Throws ImageError when a
/// run or a delta leaves the picture or the data ends before the last row.
void checkBmpRle(const uint8_t* data, std::size_t size, int width, int height, bool rle4);

/// Decodes BI_RLE8 (8-bit picture) or BI_RLE4 (4-bit picture) data into a zero-filled picture;
/// pixels the data skips (delta, end of line, end of bitmap) keep index 0. The first encoded row
/// is the bottom one unless topDown. Throws ImageError as checkBmpRle does.
void decodeBmpRle(const uint8_t* data, std::size_t size, bool topDown, Picture& picture);

} // namespace sift
