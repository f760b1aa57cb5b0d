#include "analysis/contour_tracer.h"

#include <cstddef>
#include <cstdint>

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

// The state after step i (i >= 1) is (out[i], code of the step), and the code is fixed by out[i - 1]
// and out[i]. Given the length of the loop the states end in, cuts out after the first state that repeats
// an earlier one: the smallest m >= 1 whose state recurs lambda steps later starts the loop, and its
// recurrence at m + lambda is the first repeat.
void cutAtFirstRepeat(std::vector<Point>& out, std::size_t lambda)
{
    std::size_t m = 1;
    while (!(out[m] == out[m + lambda] && out[m - 1] == out[m + lambda - 1]))
        ++m;
    out.resize(m + lambda + 1);
}

template <TraceTest test, bool endOnRepeat> bool trace(const ParticleMap& map, Point start, std::vector<Point>& out)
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
    // Brent's cycle search over the states (pixel, code) after each step: a saved state, the steps
    // taken since it was saved, and the count at which the newest state is saved instead.
    const uint8_t* savedHere = nullptr;
    int savedCode = 0;
    std::size_t sinceSaved = 0;
    std::size_t saveAt = 1;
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
            return false;
        here += offset[std::size_t(c)];
        point.x += kDirectionX[std::size_t(c)];
        point.y += kDirectionY[std::size_t(c)];
        out.push_back(point);
        d = c;
        if (here == home)
            return false;
        if constexpr (endOnRepeat) {
            if (savedHere == nullptr) {
                savedHere = here;
                savedCode = c;
                continue;
            }
            ++sinceSaved;
            if (here == savedHere && c == savedCode) {
                // The states loop with period sinceSaved (the first return to a state inside the loop).
                cutAtFirstRepeat(out, sinceSaved);
                return true;
            }
            if (sinceSaved == saveAt) {
                savedHere = here;
                savedCode = c;
                saveAt *= 2;
                sinceSaved = 0;
            }
        }
    }
}

} // namespace

void traceContour(const ParticleMap& map, Point start, TraceTest test, std::vector<Point>& out)
{
    if (test == TraceTest::NonZero)
        trace<TraceTest::NonZero, false>(map, start, out);
    else
        trace<TraceTest::One, false>(map, start, out);
}

bool traceContour(const ParticleMap& map, Point start, TraceTest test, TraceEnd end, std::vector<Point>& out)
{
    if (end == TraceEnd::BackAtStart) {
        traceContour(map, start, test, out);
        return false;
    }
    if (test == TraceTest::NonZero)
        return trace<TraceTest::NonZero, true>(map, start, out);
    return trace<TraceTest::One, true>(map, start, out);
}

} // namespace sift
