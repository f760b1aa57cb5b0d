#pragma once

// The image album: every particle of a set of colour pictures cut out, turned about its length
// chord, scaled to an S × S picture, numbered and saved as img1, img2, … (BMP or JPEG), optionally
// listed in an HTML page.

#include "analysis/auto_threshold.h"
#include "analysis/contour_tracer.h"
#include "base/progress.h"
#include "imaging/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sift {

enum class AlbumFormat { Bmp, Jpeg };

struct AlbumParams {
    bool autoContrast = true;
    int level = 45; ///< a pixel whose (B + G + R) div 3 is above it belongs to a particle (1..255)
    /// Each picture's level chosen by the method from its brightness histogram after auto contrast
    /// (level = the split t); none: level for every picture.
    std::optional<AutoThresholdMethod> autoMethod {};
    int filter = 20; ///< perimeter filter F (0..1000)
    int size = 100; ///< side S of the album pictures (50..500)
    AlbumFormat format = AlbumFormat::Jpeg;
    int compression = 10; ///< Z (0..100); JPEG quality 100 − Z
    bool html = true; ///< pictures and an HTML page; false: pictures only, into folder
    std::string folder; ///< pictures-only folder; empty: "Album" in the current folder
    std::string htmlFile; ///< the page; empty: "album.html" in the current folder
    int desktopWidth = 1024; ///< width the page is laid out for, in pixels
    bool separate = false; ///< touching particles separated (separateTouching) after the auto contrast
};

inline constexpr const char* kAlbumCaption = "Ситоскопия";
inline constexpr const char* kAlbumFolderMessage = "Невозможно создать папку для альбома.";
inline constexpr const char* kAlbumJpegMessage = "Файл не может быть сохранён в формате Jpeg.";

/// The length chord with widened distances d = (|dx| + 1)² + (|dy| + 1)² over all pairs
/// 0 ≤ a < b ≤ N − 1 (a ascending, then b ascending; the first strict maximum wins).
struct WideChord {
    std::size_t a = 0, b = 0;
    int64_t d = 0;
};
WideChord wideChord(const std::vector<Point>& points);

/// The turning angle θ = arccos(|By − Ay| / √D) in radians; 2π − θ when Bx < Ax and Ay < By.
double chordAngle(Point a, Point b, int64_t d);

/// The crop of a particle out of the extract picture: the bounding box of P0 … P(N−2) copied into a
/// black picture of (box width + 6) × (box height + 6) at (3, 3); then that box of the extract is
/// made black.
Picture cropParticle(Picture& extract, const std::vector<Point>& contour);

/// The side s of the rotated square: trunc(√(Cw² + Ch²)), less 1 if odd.
int rotatedSide(int cropWidth, int cropHeight);

/// The crop turned by −θ about its centre into a black s × s square, sampled bilinearly from the
/// nearest source pixel towards its right and lower neighbours (fx, fy in −0.5 … 0.5).
Picture rotateCrop(const Picture& crop, double theta);

/// The rotated square scaled to S × S in fixed point with 15 fraction bits.
Picture scaleToSquare(const Picture& rotated, int size);

/// Writes the decimal n in silver (192, 192, 192) with its top-left corner at (1, 1), clipped.
void drawAlbumNumber(Picture& picture, int n);

/// The album pictures of one 24-bit picture, not yet numbered, in the order the particles are found
/// (auto contrast applied first when params ask for it; the picture is changed). progress gets
/// round(100 × sy / H) after every particle; nothing more is made once it answers false.
/// With params.autoMethod the level comes from the picture first; chosenLevel, when given, receives it,
/// or none when the histogram gave none (then no pictures).
std::vector<Picture> albumPictures(
    Picture& picture, const AlbumParams& params, Progress& progress, std::optional<int>* chosenLevel = nullptr);

} // namespace sift
