#pragma once

#include "base/colour.h"

namespace sift {

/// What the analyses draw with and which background the source picture has. The settings area
/// reads and writes them (settings/display_options.h); the analyses only take the values.
struct DisplayOptions {
    Colour darkFillColour = 255; // red
    Colour lightFillColour = 65535; // yellow
    Colour lineColour = 0;
    Colour textColour = 0;
    bool transparentText = false;
    bool backgroundIsBlack = true;

    bool operator==(const DisplayOptions&) const = default;
};

} // namespace sift
