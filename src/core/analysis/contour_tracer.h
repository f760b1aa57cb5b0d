#pragma once

#include "analysis/particle_map.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sift {

/// A pixel position; y grows downwards.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const Point&) const = default;
};

/// Squared Euclidean distance between two points, without overflow.
inline int64_t squaredDistance(Point p, Point q)
{
    const int64_t dx = int64_t(p.x) - q.x;
    const int64_t dy = int64_t(p.y) - q.y;
    return dx * dx + dy * dy;
}

/// Direction codes 1..8 of the 8-neighbourhood, turning clockwise on the screen as the code grows:
/// 1 up, 2 up-right, 3 right, 4 down-right, 5 down, 6 down-left, 7 left, 8 up-left. Index 0 is unused.
constexpr std::array<int, 9> kDirectionX = { 0, 0, 1, 1, 1, 0, -1, -1, -1 };
constexpr std::array<int, 9> kDirectionY = { 0, -1, -1, 0, 1, 1, 1, 0, -1 };
/// The code at which the neighbour search starts after a step in a given code.
constexpr std::array<int, 9> kStartCode = { 0, 8, 8, 2, 2, 4, 4, 6, 6 };

/// Which map cells the tracer may step on.
enum class TraceTest {
    NonZero, ///< any cell that is not 0
    One, ///< only cells equal to 1
};

/// When the tracer stops, besides at a lone pixel.
enum class TraceEnd {
    /// Back at the start pixel. Enough when the start cell passes the test the trace uses and is the
    /// first such cell of its particle in raster order: the trace then always comes back.
    BackAtStart,
    /// Back at the start pixel, or at the first state (pixel, code of the step that reached it) that
    /// occurred before, whose point is then the last one. The next step depends only on that state, so
    /// from a repeat on the trace would go round a loop for ever without coming back: this happens when
    /// the trace may step on cells that cannot start a particle (the light cells of a two-level map),
    /// and those form a loop that avoids the start.
    BackAtStartOrRepeat,
};

/// Follows the outer contour of the particle whose first pixel in raster order is start, with the
/// 8-neighbour tracer: from the current pixel, after a step in code d, the neighbours are tried from
/// kStartCode[d] on, at most eight, the code going up and from 8 back to 1 (d = 1 before the first
/// step); the first one passing the test is the next point. The trace ends when no neighbour passes
/// (a lone pixel) or when it is back at start, which is then also the last point. out is replaced by
/// the points in tracing order, start first. The map is not changed.
void traceContour(const ParticleMap& map, Point start, TraceTest test, std::vector<Point>& out);

/// As traceContour, ending as end says. Returns true when the trace ended on a repeated state. The
/// repeat is found without memory per cell (Brent's cycle search over the states, then the first index
/// at which the cycle begins from the points kept), so a trace that ends at its start costs one
/// comparison per step more than traceContour, and one that ends on a repeat at most about three
/// times its length.
bool traceContour(const ParticleMap& map, Point start, TraceTest test, TraceEnd end, std::vector<Point>& out);

} // namespace sift
