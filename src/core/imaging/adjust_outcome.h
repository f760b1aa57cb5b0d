#pragma once

#include <cstdint>

namespace sift {

/// How a picture adjustment (colour command, effect or filter) ended.
enum class AdjustOutcome : uint8_t {
    Done, ///< the picture was changed as asked (possibly into itself, e.g. an already full range)
    EmptyPicture, ///< there is no picture: nothing happened
    NotColour, ///< the picture has a depth the operation refuses: nothing happened
    SingleBrightness, ///< autocontrast on a picture of one brightness (range 0): pixels left as they were
    ZeroDivisor, ///< equalization with a channel whose divisor is 0: pixels left as they were
    TooSmall, ///< the picture is smaller than the filter window: nothing happened
    Cancelled, ///< progress asked to stop: the picture holds a partial result, the caller restores it
};

/// Result of an adjustment: the outcome and whether a 1-, 4- or 8-bit picture was converted to 24 bits
/// on the way (the conversion stays, whatever the outcome).
struct AdjustResult {
    AdjustOutcome outcome = AdjustOutcome::Done;
    bool converted = false;
    bool operator==(const AdjustResult&) const = default;
};

/// Message shown when autocontrast, equalization or the adjustment window get a picture of the wrong
/// depth, and the captions it is shown with.
inline constexpr const char* kNotColourMessage = "Изображение должно быть цветное.";
inline constexpr const char* kAutocontrastCaption = "Автоконтраст";
inline constexpr const char* kAdjustmentCaption = "Настройка изображения";
/// Message of a failed conversion to 24 bits in the filter window.
inline constexpr const char* kFilterConversionMessage = "Ошибка при конвертировании изображения в цветное, 24 бита.";

} // namespace sift
