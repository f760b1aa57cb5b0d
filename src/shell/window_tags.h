#pragma once

#include <optional>

namespace sift {

/// Tags of the four standing document windows; the main window enables its commands by them.
enum WindowTag : int {
    kResultsWindowTag = 10,
    kSourceWindowTag = 11,
    kLengthWindowTag = 12,
    kNumberWindowTag = 13,
};

/// What the main window enables while a document window is active. A missing imageMenu means
/// "leave the image menu as it is" (an image window's own menu stands in for it).
struct MenuEnabling {
    bool zoomBox = false;
    bool dpiBox = false;
    std::optional<bool> imageMenu;

    bool operator==(const MenuEnabling&) const = default;
};

/// The enabling for the active window's tag; nothing for a tag that names no standing window.
std::optional<MenuEnabling> menuEnablingForTag(int tag);

/// True for the tags of the three image windows (source, length, number).
bool isImageWindowTag(int tag);

} // namespace sift
