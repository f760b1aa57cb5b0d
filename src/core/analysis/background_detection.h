#pragma once

#include "imaging/picture.h"

namespace sift {

/// Decides whether a freshly loaded picture has a dark background. Every third row (0, 3, 6, ... while
/// row < H - 1) is sampled: in a 4-, 8- or 24-bit picture every third pixel (while pixel < W - 1), dark
/// when (B + G + R) div 3 < 128; in a 1-bit picture the leftmost pixel of every third byte (while
/// byte < (W - 1) div 8), dark when clear. Other depths count nothing. True when the dark samples
/// outnumber the light ones; equal counts give a white background.
bool detectBackgroundIsBlack(const Picture& picture);

} // namespace sift
