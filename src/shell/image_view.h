#pragma once

#include "imaging/picture.h"

#include <string>

namespace sift {

/// Zoom limits and step of the image windows, in per cent.
inline constexpr int kZoomMin = 25;
inline constexpr int kZoomMax = 200;
inline constexpr int kZoomStep = 25;

/// a * b / c rounded to the nearest integer, halves away from zero (computed in 64 bits);
/// -1 when c is 0 or the result does not fit in 32 bits.
int mulDiv(int a, int b, int c);

/// The next zoom up in 25, 50, ... 200 %; 200 stays 200.
int zoomStepUp(int zoom);
/// The next zoom down; 25 stays 25.
int zoomStepDown(int zoom);
/// Entry of the zoom box for a zoom: 8 - round(zoom / 25), so 200 % is entry 0 and 25 % entry 7.
int zoomBoxIndex(int zoom);
/// Zoom of a zoom box entry (0 -> 200 %, 7 -> 25 %); entries outside 0..7 are clamped.
int zoomFromBoxIndex(int index);

/// Entry of the resolution box for a resolution (2400 -> 0, 1200 -> 1, 600 -> 2, 300 -> 3); -1 otherwise.
int dpiBoxIndex(int dpi);
/// Resolution of a resolution box entry; 0 for entries outside 0..3.
int dpiFromBoxIndex(int index);

/// The bit depth as the image hints write it (" Чёрно-белое (1 бит", ...); empty for other depths.
std::string depthHintText(PixelFormat format);

/// Hint of the source window: "<w>x<h> <depth>, фон <0|255>) - <file>", the file part always present.
std::string sourceImageHint(
    int width, int height, PixelFormat format, bool backgroundIsBlack, const std::string& fileName);
/// Hint of the length and numbers windows: empty for an empty picture, else "<w>x<h> <depth>)".
std::string drawingImageHint(int width, int height, PixelFormat format, bool empty);

/// Scroll positions that bring a particle label to the horizontal middle and a quarter of the way
/// down: trunc(scale * labelX) - trunc(clientWidth / 2), trunc(scale * labelY) - trunc(clientHeight / 4)
/// with scale = shown width / picture width (1 for a picture of width 0).
struct ScrollTarget {
    int x = 0;
    int y = 0;
    bool operator==(const ScrollTarget&) const = default;
};
ScrollTarget particleScrollTarget(
    int shownWidth, int pictureWidth, int labelX, int labelY, int clientWidth, int clientHeight);

} // namespace sift
