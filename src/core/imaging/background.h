#pragma once

#include "imaging/picture.h"

namespace sift {

/// Dark and light sample counts of a picture's background detection.
struct BackgroundCounts {
    long dark = 0;
    long light = 0;
    /// The background is black only when strictly more samples are dark; a tie (or no samples) is white.
    bool isBlack() const { return dark > light; }
};

/// Counts dark and light samples on every third row and every third pixel (24 bits) or every
/// third byte (1 bit, leftmost pixel of the byte only) inside the registered size width x height
/// (also clipped to the picture). A 24-bit sample is dark when (B + G + R) div 3 < 128; a 1-bit
/// sample is light when its bit is set, whatever the palette says. Other depths count nothing.
BackgroundCounts countBackground(const Picture& picture, int width, int height);

/// Background detection of a freshly loaded picture: a 4- or 8-bit picture is first converted to
/// 24 bits in place (the conversion stays), then countBackground runs.
BackgroundCounts detectBackground(Picture& picture, int width, int height);

} // namespace sift
