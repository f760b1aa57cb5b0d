#pragma once

#include "base/progress.h"
#include "imaging/picture.h"

namespace sift {

/// Parameters of the binarization: the brightness window lower .. upper (both included).
struct BinarizationParams {
    static constexpr int kMinLimit = 0;
    static constexpr int kMaxLimit = 255;
    static constexpr int kDefaultLower = 35;
    static constexpr int kDefaultUpper = 255;
    int lower = kDefaultLower;
    int upper = kDefaultUpper;
};

/// What a binarization leaves.
struct BinarizationResult {
    /// The 1-bit picture (palette black, white; white = bit 1 where lower <= brightness <= upper);
    /// empty when cancelled.
    Picture picture;
    bool cancelled = false;
};

/// Binarizes a picture of any depth (other depths than 24 bits are converted to 24 bits first): a pixel
/// becomes white (bit 1) when its brightness (B + G + R) div 3 lies within lower .. upper, black (bit 0)
/// otherwise. progress goes from 0 to H; after row y, step(y) is the poll point and false cancels.
BinarizationResult run(const BinarizationParams& params, const Picture& picture, Progress& progress);

} // namespace sift
