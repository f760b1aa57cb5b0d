#pragma once

// Generated scans of grain products with their ground truth: cream particles (ellipses and irregular
// blobs of known length, width and area) on grey paper, a share of them in touching clusters of 2 to 5,
// a light slope of 10 % across the picture with a vignette, scanner blur and noise, dust and fibres,
// and a JPEG round trip at quality 75. No Qt: the bench and tests build it from the core alone.

#include "imaging/picture.h"
#include "imaging/picture_io.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace sift::scan {

/// The size range and make of one product.
struct Preset {
    std::string name;
    int particles = 0; // on a 2400 x 3500 picture
    double minLength = 0, maxLength = 0; // px, log-uniform
    double minAspect = 0, maxAspect = 0; // width / length
    double irregularity = 0; // amplitude of the outline's harmonics
};

inline std::vector<Preset> presets()
{
    return {
        { "fine flour", 9000, 3, 22, 0.5, 1.0, 0.08 },
        { "coarse flour", 3500, 6, 50, 0.45, 1.0, 0.10 },
        { "grain", 260, 70, 140, 0.45, 0.65, 0.03 },
        { "groats", 900, 25, 70, 0.55, 1.0, 0.08 },
    };
}

/// One particle as laid: centre, angle of its long axis, semi-axes, and harmonics of its outline.
struct Particle {
    double cx = 0, cy = 0, angle = 0, a = 0, b = 0;
    double harmonic[3] = { 0, 0, 0 }, phase[3] = { 0, 0, 0 }; // orders 2, 3, 4
    double length = 0, width = 0, area = 0; // true, from the outline
    int cluster = 0; // 0 for a lone particle

    // Radius of the outline in direction phi of the particle's own frame.
    double radiusLocal(double phi) const
    {
        const double c = std::cos(phi), s = std::sin(phi);
        double r = a * b / std::sqrt(b * b * c * c + a * a * s * s);
        double m = 1;
        for (int k = 0; k < 3; ++k)
            m += harmonic[k] * std::cos((k + 2) * phi + phase[k]);
        return r * m;
    }
    double radiusTowards(double theta) const { return radiusLocal(theta - angle); }
    bool contains(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
        if (d2 > 4 * a * a)
            return false;
        const double r = radiusTowards(std::atan2(dy, dx));
        return d2 < r * r;
    }
    double bound() const { return a * (1 + harmonic[0] + harmonic[1] + harmonic[2]) + 1; }
};

/// The picture and what lies on it.
struct Scan {
    Picture picture; // 24 bits, after the JPEG round trip
    std::vector<Particle> particles; // the particles, not the dust or fibres
    /// The brightness level that tells particles from the paper well (between the two).
    int level = 0;
};

/// Fills in a particle's true length (largest caliper), width (smallest) and area from its outline.
inline void measureOutline(Particle& p)
{
    constexpr int kPoints = 180;
    std::vector<std::pair<double, double>> outline;
    for (int i = 0; i < kPoints; ++i) {
        const double t = 2 * std::numbers::pi * i / kPoints;
        const double r = p.radiusLocal(t);
        outline.push_back({ r * std::cos(t), r * std::sin(t) });
    }
    double area = 0, length = 0, width = INFINITY;
    for (int i = 0; i < kPoints; ++i) {
        const auto [x0, y0] = outline[std::size_t(i)];
        const auto [x1, y1] = outline[std::size_t((i + 1) % kPoints)];
        area += (x0 * y1 - x1 * y0) / 2;
    }
    for (int d = 0; d < 360; ++d) {
        const double t = std::numbers::pi * d / 360, c = std::cos(t), s = std::sin(t);
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& [x, y] : outline) {
            lo = std::min(lo, x * c + y * s);
            hi = std::max(hi, x * c + y * s);
        }
        length = std::max(length, hi - lo);
        width = std::min(width, hi - lo);
    }
    p.length = length;
    p.width = width;
    p.area = std::abs(area);
}

/// Generates a width x height scan of preset with the given share (0..1) of particles in touching
/// clusters; the counts scale with the picture's area against 2400 x 3500.
inline Scan generate(const Preset& preset, double touching, uint32_t seed, int width = 2400, int height = 3500)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    const int total = std::max(1, int(preset.particles * double(width) * height / (2400.0 * 3500.0)));
    auto makeParticle = [&] {
        Particle p;
        const double length = preset.minLength * std::pow(preset.maxLength / preset.minLength, unit(rng));
        const double aspect = uniform(preset.minAspect, preset.maxAspect);
        p.a = length / 2;
        p.b = p.a * aspect;
        p.angle = uniform(0, std::numbers::pi);
        for (int k = 0; k < 3; ++k) {
            p.harmonic[k] = preset.irregularity * unit(rng) / (k + 1);
            p.phase[k] = uniform(0, 2 * std::numbers::pi);
        }
        measureOutline(p);
        return p;
    };
    // Lone particles and clusters keep a clearance of 3 px from everything else; a grid of placed bounds.
    const double cell = std::max(16.0, 3 * preset.maxLength);
    const int gw = int(width / cell) + 1, gh = int(height / cell) + 1;
    std::vector<std::vector<std::size_t>> grid(std::size_t(gw) * std::size_t(gh));
    std::vector<Particle> placed;
    auto fits = [&](const Particle& p) {
        const double r = p.bound();
        if (p.cx - r < 8 || p.cy - r < 8 || p.cx + r > width - 9 || p.cy + r > height - 9)
            return false;
        const int gx = int(p.cx / cell), gy = int(p.cy / cell);
        for (int y = std::max(0, gy - 1); y <= std::min(gh - 1, gy + 1); ++y)
            for (int x = std::max(0, gx - 1); x <= std::min(gw - 1, gx + 1); ++x)
                for (const std::size_t i : grid[std::size_t(y) * std::size_t(gw) + std::size_t(x)]) {
                    const Particle& q = placed[i];
                    if (std::hypot(p.cx - q.cx, p.cy - q.cy) < r + q.bound() + 3)
                        return false;
                }
        return true;
    };
    auto place = [&](const Particle& p) {
        const int gx = int(p.cx / cell), gy = int(p.cy / cell);
        grid[std::size_t(gy) * std::size_t(gw) + std::size_t(gx)].push_back(placed.size());
        placed.push_back(p);
    };
    const int inClusters = int(std::lround(touching * total));
    int clustered = 0, clusters = 0;
    for (int attempt = 0; clustered < inClusters && attempt < 200000; ++attempt) {
        const int size = std::min(std::uniform_int_distribution<int>(2, 5)(rng), std::max(2, inClusters - clustered));
        std::vector<Particle> group(1, makeParticle());
        group[0].cx = uniform(0, width);
        group[0].cy = uniform(0, height);
        for (int tries = 0; int(group.size()) < size && tries < 50; ++tries) {
            Particle p = makeParticle();
            const Particle& to = group[std::size_t(std::uniform_int_distribution<int>(0, int(group.size()) - 1)(rng))];
            const double theta = uniform(0, 2 * std::numbers::pi);
            // Laid against `to` along theta, the outlines overlapping by 4 to 12 % of the smaller radius.
            const double r1 = to.radiusTowards(theta), r2 = p.radiusTowards(theta + std::numbers::pi);
            const double d = r1 + r2 - uniform(0.04, 0.12) * std::min(r1, r2) - 0.5;
            p.cx = to.cx + d * std::cos(theta);
            p.cy = to.cy + d * std::sin(theta);
            bool clear = true;
            for (const Particle& q : group)
                if (&q != &to && std::hypot(p.cx - q.cx, p.cy - q.cy) < p.bound() + q.bound() + 2)
                    clear = false;
            if (clear)
                group.push_back(p);
        }
        if (group.size() < 2)
            continue;
        bool ok = true;
        for (const Particle& p : group)
            ok = ok && fits(p);
        if (!ok)
            continue;
        ++clusters;
        for (Particle& p : group) {
            p.cluster = clusters;
            place(p);
        }
        clustered += int(group.size());
    }
    for (int attempt = 0; int(placed.size()) < total && attempt < 400000; ++attempt) {
        Particle p = makeParticle();
        p.cx = uniform(0, width);
        p.cy = uniform(0, height);
        if (fits(p))
            place(p);
    }

    // Coverage of every pixel (3 x 3 samples), the particles' tone where covered.
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::vector<float> cover(n, 0), tone(n, 1);
    for (const Particle& p : placed) {
        const double r = p.bound(), shade = uniform(0.88, 1.05);
        for (int y = std::max(0, int(p.cy - r)); y <= std::min(height - 1, int(p.cy + r) + 1); ++y)
            for (int x = std::max(0, int(p.cx - r)); x <= std::min(width - 1, int(p.cx + r) + 1); ++x) {
                int in = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx)
                        in += p.contains(x + (sx - 1) / 3.0, y + (sy - 1) / 3.0);
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                if (in > 0 && float(in) / 9 >= cover[i]) {
                    cover[i] = float(in) / 9;
                    tone[i] = float(shade);
                }
            }
    }
    // Paper and particles, channel by channel (B, G, R), then dust and fibres.
    const double paper[3] = { 42, 40, 38 }, cream[3] = { 170, 205, 225 };
    std::vector<float> channel[3];
    for (int c = 0; c < 3; ++c) {
        channel[c].resize(n);
        for (std::size_t i = 0; i < n; ++i)
            channel[c][i] = float(paper[c] + (cream[c] * tone[i] - paper[c]) * cover[i]);
    }
    for (int k = 0; k < int(300 * double(n) / (2400.0 * 3500.0)); ++k) { // dust: small specks, light or dark
        const double x0 = uniform(0, width), y0 = uniform(0, height), r = uniform(0.4, 1.4);
        const double value = unit(rng) < 0.6 ? uniform(120, 200) : uniform(10, 25);
        for (int y = std::max(0, int(y0 - 2)); y <= std::min(height - 1, int(y0 + 2)); ++y)
            for (int x = std::max(0, int(x0 - 2)); x <= std::min(width - 1, int(x0 + 2)); ++x)
                if (std::hypot(x - x0, y - y0) < r)
                    for (int c = 0; c < 3; ++c)
                        channel[c][std::size_t(y) * std::size_t(width) + std::size_t(x)] = float(value);
    }
    for (int k = 0; k < int(40 * double(n) / (2400.0 * 3500.0)); ++k) { // fibres: faint thin curves
        double x = uniform(0, width), y = uniform(0, height), t = uniform(0, 2 * std::numbers::pi);
        const double value = uniform(60, 95), steps = uniform(30, 120);
        for (int s = 0; s < int(steps); ++s) {
            x += std::cos(t);
            y += std::sin(t);
            t += uniform(-0.15, 0.15);
            if (x >= 0 && y >= 0 && x < width && y < height)
                for (int c = 0; c < 3; ++c) {
                    float& v = channel[c][std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    v = std::max(v, float(value));
                }
        }
    }
    // Scanner blur: a Gaussian of sigma 0.7 px, rows then columns.
    const float kernel[5] = { 0.0093f, 0.2034f, 0.5746f, 0.2034f, 0.0093f };
    std::vector<float> tmp(n);
    for (int c = 0; c < 3; ++c) {
        std::vector<float>& v = channel[c];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float s = 0;
                for (int k = -2; k <= 2; ++k)
                    s += kernel[k + 2]
                        * v[std::size_t(y) * std::size_t(width) + std::size_t(std::clamp(x + k, 0, width - 1))];
                tmp[std::size_t(y) * std::size_t(width) + std::size_t(x)] = s;
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float s = 0;
                for (int k = -2; k <= 2; ++k)
                    s += kernel[k + 2]
                        * tmp[std::size_t(std::clamp(y + k, 0, height - 1)) * std::size_t(width) + std::size_t(x)];
                v[std::size_t(y) * std::size_t(width) + std::size_t(x)] = s;
            }
    }
    // Light: 10 % slope from left to right and a vignette of 8 % at the corners; noise of sigma 3.
    Picture picture(width, height, PixelFormat::Bit24);
    std::normal_distribution<float> noise(0, 3);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
            const double light = (0.95 + 0.10 * x / width) * (1 - 0.04 * (dx * dx + dy * dy));
            for (int c = 0; c < 3; ++c) {
                const double v = channel[c][std::size_t(y) * std::size_t(width) + std::size_t(x)] * light + noise(rng);
                row[std::size_t(x) * 3 + std::size_t(c)] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    const std::vector<uint8_t> jpeg = encodeJpeg(picture, 75);
    Scan scan;
    scan.picture = decodeJpeg(jpeg.data(), jpeg.size());
    scan.particles = std::move(placed);
    scan.level = 110;
    return scan;
}

} // namespace sift::scan
