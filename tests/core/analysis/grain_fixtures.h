#pragma once

// Colour pictures drawn from text art and random kernels, and the rows of grain and groats results, for
// the grain and groats tests.

#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "grain_direct.h"
#include "imaging/picture.h"

#include <random>
#include <string>
#include <vector>

namespace sift::test {

/// Grey levels of the art characters: '#' and 'L' bright (200), 'd' dark (60), anything else black.
inline uint8_t artLevel(char c)
{
    return c == '#' || c == 'L' ? 200 : c == 'd' ? 60 : 0;
}

/// A w x h 24-bit picture, black, with art's top-left cell at (left, top); with white set the levels are
/// mirrored (255 - level), for a white background.
inline Picture colourPicture(
    int w, int h, const std::vector<std::string>& art, int left = 2, int top = 2, bool white = false)
{
    Picture p(w, h, PixelFormat::Bit24);
    p.fillColour(white ? makeColour(255, 255, 255) : makeColour(0, 0, 0));
    for (std::size_t r = 0; r < art.size(); ++r)
        for (std::size_t c = 0; c < art[r].size(); ++c) {
            const uint8_t v = artLevel(art[r][c]);
            if (v == 0)
                continue;
            const uint8_t g = white ? uint8_t(255 - v) : v;
            uint8_t* px = p.row(top + int(r)) + 3 * (left + int(c));
            // Slightly different channels, so that copied source colours are told apart.
            px[0] = g;
            px[1] = uint8_t(g > 0 ? g - 1 : 0);
            px[2] = uint8_t(g < 255 ? g + 1 : 255);
        }
    return p;
}

/// A random colour picture: noise and filled ellipses of dark and light shades, some with holes.
inline Picture randomColourPicture(std::mt19937& rng, int w, int h)
{
    Picture p(w, h, PixelFormat::Bit24);
    p.fillColour(makeColour(0, 0, 0));
    std::uniform_int_distribution<int> level(0, 255);
    std::bernoulli_distribution noise(std::uniform_real_distribution<double>(0.0, 0.25)(rng));
    auto put = [&](int x, int y, int v) {
        uint8_t* px = p.row(y) + 3 * x;
        px[0] = uint8_t(v);
        px[1] = uint8_t(std::max(0, v - 3));
        px[2] = uint8_t(std::min(255, v + 3));
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (noise(rng))
                put(x, y, level(rng));
    const int blobs = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int i = 0; i < blobs; ++i) {
        const int cx = std::uniform_int_distribution<int>(0, w - 1)(rng);
        const int cy = std::uniform_int_distribution<int>(0, h - 1)(rng);
        const int rx = std::uniform_int_distribution<int>(1, 12)(rng);
        const int ry = std::uniform_int_distribution<int>(1, 12)(rng);
        const int hole = std::uniform_int_distribution<int>(0, 2)(rng);
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const double e = double((x - cx) * (x - cx)) / (rx * rx) + double((y - cy) * (y - cy)) / (ry * ry);
                if (e > 1.0)
                    continue;
                if (hole == 1 && e < 0.3)
                    continue;
                put(x, y, level(rng) / 2 + 100);
            }
    }
    return p;
}

/// The rows of a run in the form the literal versions give them.
inline std::vector<GrainDirectRow> directRows(const ParticleRows& rows)
{
    std::vector<GrainDirectRow> out;
    for (const ParticleMeasure& r : rows)
        out.push_back({ r.length, r.width, r.area, r.perimeter, r.lightArea.value_or(0) });
    return out;
}

} // namespace sift::test
