#pragma once

#include "imaging/picture.h"

namespace sift {

/// How the analyses draw and which pixels count as particles. The window keeps these in the
/// workspace and the settings section "options"; the analyses receive a copy.
struct DisplayOptions {
    /// Interiors of measured particles, dark pixels of groats.
    Colour darkFill = makeColour(255, 0, 0);
    /// Light pixels of groats.
    Colour lightFill = makeColour(255, 255, 0);
    /// Contour pixels and length chords.
    Colour line = makeColour(0, 0, 0);
    /// Particle numbers.
    Colour text = makeColour(0, 0, 0);
    /// Numbers are drawn without their white background box.
    bool transparentText = false;
    /// The source background is black, so bright pixels (bit 1 in a binary picture) are particles;
    /// with a white background dark pixels (bit 0) are.
    bool backgroundIsBlack = true;

    bool operator==(const DisplayOptions&) const = default;
};

} // namespace sift
