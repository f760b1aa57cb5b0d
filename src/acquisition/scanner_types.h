#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sift::scan {

/// How the picture is taken. The device's own option names differ between backends; the
/// source maps each mode onto what the device offers and converts the transfer when it has to.
enum class ScanMode {
    Lineart, ///< 1 bit per pixel, bit 1 = white, palette {black, white}
    Palette, ///< 8-bit palette colour: a colour scan reduced to at most 256 colours
    Gray, ///< 8-bit grey, a 256-entry grey palette
    Color, ///< 24 bits, B,G,R per pixel
};

/// One scanner as the device manager lists it.
struct ScannerDevice {
    std::string name; ///< the manager's name for it ("test:0"); what settings remember
    std::string vendor;
    std::string model;
    std::string type;
    /// The name shown to the user: vendor and model, or the device name when both are empty.
    std::string displayName() const;
};

/// Who is scanning; kept by the manager for the windows that show it. The device manager
/// itself has no notion of a registered application.
struct ApplicationIdentity {
    int versionMajor = 1;
    int versionMinor = 2;
    int language = 2;
    int country = 7;
    std::string versionText;
    std::string manufacturer;
    std::string productFamily = "Siftlab";
    std::string productName = "Siftlab";
};

/// One option of an open device, as the options window lists it.
struct DeviceOption {
    enum class Kind { Bool, Int, Fixed, String, Button, Group };
    int index = 0; ///< the device's option number
    std::string name; ///< "mode", "resolution", "tl-x", ... (empty for groups)
    std::string title;
    std::string description;
    Kind kind = Kind::Int;
    std::string unit; ///< "dpi", "mm", "%", "bit", "us", "pel" or empty
    bool active = true;
    bool settable = true;
    int valueCount = 1; ///< words in the value; only the first is shown and set
    // Constraint: a range, a list of numbers or a list of texts (at most one is filled).
    std::optional<double> minimum;
    std::optional<double> maximum;
    double step = 0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // Current value.
    double number = 0;
    std::string text;
};

} // namespace sift::scan
