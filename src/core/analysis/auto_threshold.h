#pragma once

#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sift {

/// 256 counters of brightness (B + G + R) div 3.
using BrightnessCounts = std::array<uint64_t, 256>;

/// How a level is chosen from the brightness histogram.
enum class AutoThresholdMethod {
    /// Otsu: the level t that splits the histogram into 0 .. t and t + 1 .. 255 with the largest
    /// between-class variance n0 n1 (m0 - m1)^2 (n counts, m means); the smallest t of a tie.
    Otsu,
    /// Triangle (Zack): the line from the highest bin (the first of a tie) to the far end of the
    /// longer side (its last bin with a count); t is the bin on that side, peak and end included, whose
    /// point (i, h_i) lies farthest from the line on the side towards the axis (the first of a tie, the
    /// peak when none lies below the line); that bin goes with the peak's class (t = i on a right tail,
    /// t = i - 1 on a left one). Made for one tall background peak and a long thin tail of particles
    /// (sparse flour).
    Triangle,
    /// Histogram valley: the histogram is smoothed, s_i = (h_(i-1) + h_i + h_(i+1)) / 3 with 0 beyond
    /// both ends, until it has exactly two peaks (s_(i-1) < s_i > s_(i+1)); t is the first bin between
    /// them with s_(t-1) > s_t <= s_(t+1). None when 10 000 passes leave more than two peaks, or fewer
    /// than two remain.
    Valley,
};

/// "otsu", "triangle", "valley" (the command line's names); none for another name.
std::optional<AutoThresholdMethod> autoThresholdMethodNamed(std::string_view name);
/// The Russian name of a method for the windows: "Оцу", "Треугольник", "Впадина".
const char* autoThresholdMethodTitle(AutoThresholdMethod method);

/// The level t by the method: the classes are 0 .. t and t + 1 .. 255. None when the histogram is empty,
/// holds one brightness only, or (valley) has no two peaks.
std::optional<int> autoThreshold(const BrightnessCounts& counts, AutoThresholdMethod method);

/// The brightness histogram of a picture: 24 bits directly, other depths (not 1 bit) through their
/// 24-bit colours.
BrightnessCounts brightnessCounts(const Picture& picture);

/// The level by the method for a picture, or none (autoThreshold).
std::optional<int> autoLevel(const Picture& picture, AutoThresholdMethod method);

/// The warning when a binarization or an analysis takes most of the picture for particles.
inline constexpr const char* kBackgroundInWindowMessage = "Фон попадает в окно бинаризации: проверьте пороги";

/// The share of a 1-bit picture's pixels that are particles: bit 1 when the background is black, bit 0
/// when it is white.
double particleShare(const Picture& bit1, bool blackBackground);

} // namespace sift
