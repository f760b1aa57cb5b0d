#pragma once

// Grain-like pictures for the benchmarks: shaded, noisy ellipses (kernels) placed at random without
// touching each other (2 px apart) on a noisy ground of brightness 0..30, in a 24-bit picture.

#include "imaging/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace bench {

/// How the kernels look: breadth as a share of the length (60..300 px), the middle brightness of a
/// kernel, each pixel varying by +-25 and kept at darkest or above.
struct KernelLook {
    double breadthLow = 0.2;
    double breadthHigh = 0.35;
    int shadeLow = 90;
    int shadeHigh = 200;
    int darkest = 60;
};

/// Draws count kernels with the look into p (the same pictures for the same seed). Returns the
/// number placed.
inline int drawKernels(sift::Picture& p, int count, const KernelLook& look, uint32_t seed)
{
    const int w = p.width();
    const int h = p.height();
    std::mt19937 rng(seed);
    std::vector<uint8_t> taken(std::size_t(w) * std::size_t(h), 0);
    std::uniform_int_distribution<int> noise(0, 30);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = p.row(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = uint8_t(noise(rng));
    }
    int placed = 0;
    std::vector<std::pair<int, int>> pixels;
    for (int k = 0; k < count; ++k) {
        for (int attempt = 0; attempt < 20000; ++attempt) {
            const double length = std::uniform_real_distribution<double>(60, 300)(rng);
            const double breadth
                = length * std::uniform_real_distribution<double>(look.breadthLow, look.breadthHigh)(rng);
            const double angle = std::uniform_real_distribution<double>(0, M_PI)(rng);
            const double a = length / 2;
            const double b = breadth / 2;
            const int cx = std::uniform_int_distribution<int>(int(a) + 4, w - int(a) - 5)(rng);
            const int cy = std::uniform_int_distribution<int>(int(a) + 4, h - int(a) - 5)(rng);
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            pixels.clear();
            bool free = true;
            const int r = int(a) + 3;
            for (int y = cy - r; y <= cy + r && free; ++y)
                for (int x = cx - r; x <= cx + r; ++x) {
                    const double u = ((x - cx) * c + (y - cy) * s) / (a + 2);
                    const double v = (-(x - cx) * s + (y - cy) * c) / (b + 2);
                    if (u * u + v * v > 1.0)
                        continue;
                    if (taken[std::size_t(y) * std::size_t(w) + std::size_t(x)]) {
                        free = false;
                        break;
                    }
                    const double u2 = ((x - cx) * c + (y - cy) * s) / a;
                    const double v2 = (-(x - cx) * s + (y - cy) * c) / b;
                    if (u2 * u2 + v2 * v2 <= 1.0)
                        pixels.emplace_back(x, y);
                }
            if (!free)
                continue;
            const int shade = std::uniform_int_distribution<int>(look.shadeLow, look.shadeHigh)(rng);
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x) {
                    const double u = ((x - cx) * c + (y - cy) * s) / (a + 2);
                    const double v = (-(x - cx) * s + (y - cy) * c) / (b + 2);
                    if (u * u + v * v <= 1.0)
                        taken[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                }
            for (const auto& [x, y] : pixels) {
                uint8_t* px = p.row(y) + 3 * x;
                const int v = std::clamp(shade + std::uniform_int_distribution<int>(-25, 25)(rng), look.darkest, 255);
                px[0] = uint8_t(v * 3 / 4);
                px[1] = uint8_t(v);
                px[2] = uint8_t(std::min(255, v + 30));
            }
            ++placed;
            break;
        }
    }
    return placed;
}

} // namespace bench
