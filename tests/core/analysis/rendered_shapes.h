#pragma once

// Shapes of known size rendered into a 1-bit picture (a pixel is set when its centre lies inside the
// shape), traced by the particle engine's scan phase, each particle matched to its shape.

#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "analysis_fixtures.h"
#include "imaging/picture.h"
#include "base/progress.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace sift::test {

/// A convex shape with its true measures: an ellipse, or a polygon given by its vertices.
struct KnownShape {
    double cx = 0, cy = 0;
    bool ellipse = true;
    double a = 0, b = 0, angle = 0; // ellipse semi-axes and the angle of the long one
    std::vector<std::pair<double, double>> vertices; // polygon, counter-clockwise
    double feretMax = 0, feretMin = 0, area = 0, perimeter = 0;

    bool contains(double x, double y) const
    {
        if (ellipse) {
            const double dx = x - cx, dy = y - cy;
            const double u = dx * std::cos(angle) + dy * std::sin(angle);
            const double v = -dx * std::sin(angle) + dy * std::cos(angle);
            return (u * u) / (a * a) + (v * v) / (b * b) < 1;
        }
        const std::size_t n = vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto [x0, y0] = vertices[i];
            const auto [x1, y1] = vertices[(i + 1) % n];
            if ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0) < 0)
                return false;
        }
        return true;
    }
};

inline KnownShape knownEllipse(double cx, double cy, double length, double aspect, double angle)
{
    KnownShape s;
    s.cx = cx;
    s.cy = cy;
    s.a = length / 2;
    s.b = length * aspect / 2;
    s.angle = angle;
    s.feretMax = 2 * s.a;
    s.feretMin = 2 * s.b;
    s.area = std::numbers::pi * s.a * s.b;
    const double h = (s.a - s.b) * (s.a - s.b) / ((s.a + s.b) * (s.a + s.b));
    s.perimeter = std::numbers::pi * (s.a + s.b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    return s;
}

/// A regular polygon of `corners` corners stretched across by `aspect`, rotated, scaled so that its
/// largest caliper diameter is `length`.
inline KnownShape knownPolygon(double cx, double cy, double length, double aspect, double angle, int corners)
{
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < corners; ++i) {
        const double t = 2 * std::numbers::pi * i / corners + 0.3;
        v.push_back({ std::cos(t), aspect * std::sin(t) });
    }
    double diameter = 0;
    for (const auto& p : v)
        for (const auto& q : v)
            diameter = std::max(diameter, std::hypot(p.first - q.first, p.second - q.second));
    KnownShape s;
    s.ellipse = false;
    s.cx = cx;
    s.cy = cy;
    const double scale = length / diameter;
    for (auto& [x, y] : v) {
        const double u = x * scale, w = y * scale;
        x = cx + u * std::cos(angle) - w * std::sin(angle);
        y = cy + u * std::sin(angle) + w * std::cos(angle);
    }
    s.vertices = v;
    const std::size_t n = v.size();
    s.feretMax = length;
    s.feretMin = INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [x0, y0] = v[i];
        const auto [x1, y1] = v[(i + 1) % n];
        const double edge = std::hypot(x1 - x0, y1 - y0);
        s.perimeter += edge;
        s.area += (x0 * y1 - x1 * y0) / 2;
        double far = 0;
        for (const auto& [x, y] : v)
            far = std::max(far, ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / edge);
        s.feretMin = std::min(s.feretMin, far);
    }
    return s;
}

/// What the scan phase keeps of one particle.
struct TracedParticle {
    std::vector<Point> contour;
    int64_t fillCount = 0;
};

class TraceCollector final : public ParticleSink {
public:
    void kept(std::size_t, const std::vector<Point>& contour, int64_t fillCount) override
    {
        particles.push_back({ contour, fillCount });
    }
    std::vector<TracedParticle> particles;
};

/// A shape and the particle it became; shapes that fell apart into several particles, or left no
/// pixel, are not listed.
struct RenderedShape {
    KnownShape shape;
    TracedParticle particle;
};

/// Renders cols x rows random shapes, one per cell of `cell` px, lengths log-uniform over
/// [minLength, maxLength], aspect uniform over [minAspect, 1], half ellipses and half polygons of 3 to 8
/// corners, and traces them with the engine's scan phase (filter 0, so every particle is kept).
inline std::vector<RenderedShape> renderAndTrace(std::mt19937& rng, int cols, int rows, int cell, double minLength,
    double maxLength, double minAspect, int* fragmented = nullptr)
{
    const int w = cols * cell + 20, h = rows * cell + 20;
    Picture picture(w, h, PixelFormat::Bit1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<KnownShape> shapes;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double length = minLength * std::pow(maxLength / minLength, unit(rng));
            const double aspect = minAspect + (1 - minAspect) * unit(rng);
            const double angle = unit(rng) * std::numbers::pi;
            const double cx = 10 + c * cell + cell / 2.0 + unit(rng), cy = 10 + r * cell + cell / 2.0 + unit(rng);
            KnownShape s = unit(rng) < 0.5
                ? knownEllipse(cx, cy, length, aspect, angle)
                : knownPolygon(cx, cy, length, aspect, angle, std::uniform_int_distribution<int>(3, 8)(rng));
            const int x0 = std::max(0, int(cx - length)), x1 = std::min(w - 1, int(cx + length) + 1);
            const int y0 = std::max(0, int(cy - length)), y1 = std::min(h - 1, int(cy + length) + 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (s.contains(x, y))
                        setBit(picture, x, y);
            shapes.push_back(std::move(s));
        }
    ParticleMap map = ParticleMap::fromBit1(picture, true);
    TraceCollector collector;
    NullProgress progress;
    scanBinaryMap(map, 0, nullptr, 0, collector, progress);

    std::vector<std::vector<TracedParticle>> perCell(shapes.size());
    for (TracedParticle& p : collector.particles) {
        const int c = (p.contour[0].x - 10) / cell, r = (p.contour[0].y - 10) / cell;
        perCell[std::size_t(r * cols + c)].push_back(std::move(p));
    }
    std::vector<RenderedShape> out;
    int apart = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (perCell[i].size() == 1)
            out.push_back({ shapes[i], std::move(perCell[i][0]) });
        else if (perCell[i].size() > 1)
            ++apart;
    }
    if (fragmented)
        *fragmented = apart;
    return out;
}

/// The q-quantile of values (sorted copy, nearest rank).
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, std::size_t(q * double(values.size())));
    return values[i];
}

} // namespace sift::test
