#include "analysis/contour_tracer.h"

#include <cstddef>

namespace sift {

namespace {

template <TraceTest test> void trace(const ParticleMap& map, Point start, std::vector<Point>& out)
{
    const std::ptrdiff_t w = map.width();
    std::array<std::ptrdiff_t, 9> offset {};
    for (int c = 1; c <= 8; ++c)
        offset[std::size_t(c)] = kDirectionX[std::size_t(c)] + kDirectionY[std::size_t(c)] * w;
    // The code tried after code c: 1..8 cyclically.
    constexpr std::array<int, 9> next = { 0, 2, 3, 4, 5, 6, 7, 8, 1 };

    const uint8_t* const cells = map.data();
    const std::ptrdiff_t home = std::ptrdiff_t(map.index(start.x, start.y));
    std::ptrdiff_t here = home;
    Point point = start;
    int d = 1;
    out.clear();
    out.push_back(start);
    for (;;) {
        int c = kStartCode[std::size_t(d)];
        int tries = 0;
        for (; tries < 8; ++tries, c = next[std::size_t(c)]) {
            const uint8_t v = cells[here + offset[std::size_t(c)]];
            if (test == TraceTest::NonZero ? v != 0 : v == 1)
                break;
        }
        if (tries == 8)
            return;
        here += offset[std::size_t(c)];
        point.x += kDirectionX[std::size_t(c)];
        point.y += kDirectionY[std::size_t(c)];
        out.push_back(point);
        d = c;
        if (here == home)
            return;
    }
}

} // namespace

void traceContour(const ParticleMap& map, Point start, TraceTest test, std::vector<Point>& out)
{
    if (test == TraceTest::NonZero)
        trace<TraceTest::NonZero>(map, start, out);
    else
        trace<TraceTest::One>(map, start, out);
}

} // namespace sift
