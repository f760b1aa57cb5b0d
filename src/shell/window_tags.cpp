/*
 * Maps the active window's tag to the main-window controls it enables: results disables all three,
 * source enables both boxes, and length and number enable only zoom.
 */
#include "shell/window_tags.h"

namespace sift {

std::optional<MenuEnabling> menuEnablingForTag(int tag)
{
    switch (tag) {
    case kResultsWindowTag:
        return MenuEnabling { false, false, false };
    case kSourceWindowTag:
        return MenuEnabling { true, true, std::nullopt };
    case kLengthWindowTag:
    case kNumberWindowTag:
        return MenuEnabling { true, false, std::nullopt };
    default:
        return std::nullopt;
    }
}

bool isImageWindowTag(int tag)
{
    return tag == kSourceWindowTag || tag == kLengthWindowTag || tag == kNumberWindowTag;
}

} // namespace sift
