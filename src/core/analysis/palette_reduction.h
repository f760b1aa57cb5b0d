#pragma once

#include "imaging/picture.h"

namespace sift {

/// Reduces a 24-bit picture to 8 bits with a palette, giving exactly what Picture::toBit8 gives (the
/// exact palette in order of first appearance when there are at most 256 colours, else the fixed
/// palette) without the intermediate copy, and fast for pictures of a few flat colours such as the
/// analyses draw.
Picture reduceToPalette(const Picture& picture);

} // namespace sift
