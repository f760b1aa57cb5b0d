#include "analysis/contour_tracer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace sift {

namespace {

// For every code d of the last step and every set of passing neighbours (bit c - 1 for code c), the
// code of the next point: the first passing one from kStartCode[d] on, cyclically; 0 when none passes.
// Looking the answer up after reading all eight neighbours replaces a loop whose length the branch
// predictor cannot guess.
struct NextCodeTable {
    std::array<std::array<uint8_t, 256>, 9> next {};
    NextCodeTable()
    {
        for (int d = 1; d <= 8; ++d)
            for (int mask = 0; mask < 256; ++mask) {
                int c = kStartCode[std::size_t(d)];
                for (int tries = 0; tries < 8; ++tries, c = c % 8 + 1)
                    if (mask & (1 << (c - 1))) {
                        next[std::size_t(d)][std::size_t(mask)] = uint8_t(c);
                        break;
                    }
            }
    }
};

const NextCodeTable& nextCodeTable()
{
    static const NextCodeTable table;
    return table;
}

template <TraceTest test> inline unsigned passes(uint8_t v)
{
    return test == TraceTest::NonZero ? unsigned(v != 0) : unsigned(v == 1);
}

// How many rows below the current point the trace asks the cache for.
constexpr std::ptrdiff_t kPrefetchRows = 32;

// Returns false when the trace stopped because it reached limit points before coming back to start.
template <TraceTest test> bool trace(const ParticleMap& map, Point start, std::vector<Point>& out, std::size_t limit)
{
    const std::ptrdiff_t w = map.width();
    std::array<std::ptrdiff_t, 9> offset {};
    for (int c = 1; c <= 8; ++c)
        offset[std::size_t(c)] = kDirectionX[std::size_t(c)] + kDirectionY[std::size_t(c)] * w;
    const NextCodeTable& table = nextCodeTable();

    const uint8_t* const cells = map.data();
    const uint8_t* const home = cells + map.index(start.x, start.y);
    const uint8_t* here = home;
    Point point = start;
    int d = 1;
    out.clear();
    out.push_back(start);
    for (;;) {
        const unsigned mask = passes<test>(here[-w]) | passes<test>(here[1 - w]) << 1 | passes<test>(here[1]) << 2
            | passes<test>(here[1 + w]) << 3 | passes<test>(here[w]) << 4 | passes<test>(here[w - 1]) << 5
            | passes<test>(here[-1]) << 6 | passes<test>(here[-1 - w]) << 7;
        // The rows below the contour have not been read since the map was built and are no longer in the
        // cache when the trace comes down the particle's side; asking for them some rows ahead hides most
        // of the wait. The address is formed as an integer, as it may lie past the map's end, where the
        // hint is harmless (a prefetch never faults).
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(here) + std::uintptr_t(kPrefetchRows * w)));
        const int c = table.next[std::size_t(d)][mask];
        if (c == 0)
            return true;
        here += offset[std::size_t(c)];
        point.x += kDirectionX[std::size_t(c)];
        point.y += kDirectionY[std::size_t(c)];
        out.push_back(point);
        d = c;
        if (here == home)
            return true;
        if (out.size() >= limit)
            return false;
    }
}

// The trace one step at a time, ending also on the first repeated state (pixel, code of the step).
// Returns true when it ended on a repeat.
template <TraceTest test> bool traceRemembering(const ParticleMap& map, Point start, std::vector<Point>& out)
{
    const std::ptrdiff_t w = map.width();
    std::array<std::ptrdiff_t, 9> offset {};
    for (int c = 1; c <= 8; ++c)
        offset[std::size_t(c)] = kDirectionX[std::size_t(c)] + kDirectionY[std::size_t(c)] * w;
    const uint8_t* const cells = map.data();
    const std::ptrdiff_t home = std::ptrdiff_t(map.index(start.x, start.y));
    std::ptrdiff_t here = home;
    Point point = start;
    int d = 1;
    std::unordered_set<uint64_t> seen;
    out.clear();
    out.push_back(start);
    for (;;) {
        int c = kStartCode[std::size_t(d)];
        int tries = 0;
        while (tries < 8 && !passes<test>(cells[here + offset[std::size_t(c)]])) {
            c = c % 8 + 1;
            ++tries;
        }
        if (tries == 8)
            return false;
        here += offset[std::size_t(c)];
        point.x += kDirectionX[std::size_t(c)];
        point.y += kDirectionY[std::size_t(c)];
        out.push_back(point);
        d = c;
        if (here == home)
            return false;
        if (!seen.insert(uint64_t(here) * 8 + uint64_t(c - 1)).second)
            return true;
    }
}

// Contours longer than this are traced again with the states remembered, in case they never return.
constexpr std::size_t kRememberFrom = std::size_t(1) << 15;

} // namespace

void traceContour(const ParticleMap& map, Point start, TraceTest test, std::vector<Point>& out)
{
    constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    if (test == TraceTest::NonZero)
        trace<TraceTest::NonZero>(map, start, out, unlimited);
    else
        trace<TraceTest::One>(map, start, out, unlimited);
}

bool traceContourUntilRepeat(const ParticleMap& map, Point start, TraceTest test, std::vector<Point>& out)
{
    // A trace that repeats a state never comes back to its start (from the repeat on it goes round the
    // same loop), and one that comes back never repeated a state. So the plain trace serves as long as
    // it comes back within the limit; a longer one is traced again with its states remembered.
    if (test == TraceTest::NonZero) {
        if (trace<TraceTest::NonZero>(map, start, out, kRememberFrom))
            return false;
        return traceRemembering<TraceTest::NonZero>(map, start, out);
    }
    if (trace<TraceTest::One>(map, start, out, kRememberFrom))
        return false;
    return traceRemembering<TraceTest::One>(map, start, out);
}

} // namespace sift
