/*
 * Helpers for the image windows. They scale integers with rounding, step the zoom through 25..200
 * % and map zoom and resolution to and from combo-box entries. They also build the size-and-depth
 * hints of the image windows and work out where to scroll so a particle label comes into view. No
 * function keeps state, so each result depends on its arguments alone.
 */
#include "shell/image_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sift {

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits so two large ints cannot overflow before the division; only
    // the final quotient is range-checked.
    const int64_t product = int64_t(a) * int64_t(b);
    const int64_t half = std::abs(int64_t(c)) / 2;
    // Round half away from zero: move the product away from zero by half the divisor first.
    const bool negative = (product < 0) != (c < 0);
    // Example: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4, because the sign is
    // applied after rounding the magnitude.
    const int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(c));
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return int(result);
}

int zoomStepUp(int zoom)
{
    // Values off the 25 % grid keep their offset: 30 steps up to 55, while 190 is capped at 200.
    return std::min(kZoomMax, std::max(kZoomMin, zoom + kZoomStep));
}

int zoomStepDown(int zoom)
{
    return std::max(kZoomMin, std::min(kZoomMax, zoom - kZoomStep));
}

int zoomBoxIndex(int zoom)
{
    // 100 % gives 8 - 4 = 4; 110 % rounds 4.4 to 4 and also lands on entry 4.
    return 8 - int(std::nearbyint(double(zoom) / 25.0));
}

int zoomFromBoxIndex(int index)
{
    return kZoomMax - kZoomStep * std::clamp(index, 0, 7);
}

int dpiBoxIndex(int dpi)
{
    switch (dpi) {
    case 2400:
        return 0;
    case 1200:
        return 1;
    case 600:
        return 2;
    case 300:
        return 3;
    default:
        return -1;
    }
}

int dpiFromBoxIndex(int index)
{
    static constexpr int values[] = { 2400, 1200, 600, 300 };
    return index >= 0 && index < 4 ? values[index] : 0;
}

std::string depthHintText(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bit1:
        return " Чёрно-белое (1 бит";
    case PixelFormat::Bit4:
        return " Цветное (палитра 16 цветов";
    case PixelFormat::Bit8:
        return " Цветное (палитра 256 цветов";
    case PixelFormat::Bit24:
        return " Цветное (24 бита";
    default:
        return std::string();
    }
}

std::string sourceImageHint(
    int width, int height, PixelFormat format, bool backgroundIsBlack, const std::string& fileName)
{
    return std::to_string(width) + "x" + std::to_string(height) + " " + depthHintText(format) + ", фон "
        + (backgroundIsBlack ? "0" : "255") + ") - " + fileName;
}

std::string drawingImageHint(int width, int height, PixelFormat format, bool empty)
{
    if (empty)
        return std::string();
    return std::to_string(width) + "x" + std::to_string(height) + " " + depthHintText(format) + ")";
}

ScrollTarget particleScrollTarget(
    int shownWidth, int pictureWidth, int labelX, int labelY, int clientWidth, int clientHeight)
{
    const double scale = pictureWidth > 0 ? double(shownWidth) / double(pictureWidth) : 1.0;
    ScrollTarget t;
    // A picture 1000 wide shown 500 wide gives a scale of 0.5, so labelX 300 in a 400-wide client
    // gives 150 - 200 = -50; results may be negative.
    t.x = int(std::trunc(scale * labelX)) - clientWidth / 2;
    t.y = int(std::trunc(scale * labelY)) - clientHeight / 4;
    return t;
}

} // namespace sift
