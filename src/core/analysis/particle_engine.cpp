#include "analysis/particle_engine.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace sift {

bool touchesFrame(const std::vector<Point>& contour, int right, int bottom)
{
    for (const Point& p : contour)
        if (p.x == 1 || p.x == right || p.y == 1 || p.y == bottom)
            return true;
    return false;
}

namespace {

// The first column in [from, limit) whose cell is 2 (a contour cell), or limit. The binary maps hold
// only 0, 1 and 2, so bit 1 of a cell is set exactly for a contour cell and eight cells are tested at
// once; the runs inside a particle are long enough for that to pay.
int nextContourCell(const uint8_t* row, int from, int limit)
{
    constexpr uint64_t kBit1 = 0x0202020202020202u;
    int x = from;
    for (; x + 8 <= limit; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        if (const uint64_t twos = word & kBit1; twos != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return x + std::countr_zero(twos) / 8;
            else
                return x + std::countl_zero(twos) / 8;
        }
    }
    while (x < limit && row[x] != 2)
        ++x;
    return x;
}

} // namespace

long progressPosition(std::size_t part, std::size_t whole, long span)
{
    if (whole == 0)
        return 0;
    return long(std::nearbyint(double(part) / double(whole) * double(span)));
}

ScanPhase scanBinaryMap(
    ParticleMap& map, int filter, IndexedCanvas* canvas, uint8_t fillSlot, ParticleSink& sink, Progress& progress)
{
    ScanPhase phase;
    const int w = map.width();
    const int h = map.height();
    uint8_t* const cells = map.data();
    const int right = w - 9;
    const int bottom = h - 2;
    std::vector<Point> contour;
    contour.reserve(4096);
    // The canvas's rows from one base pointer (rows are evenly spaced), rather than a call per run.
    uint8_t* const canvasBase = canvas && h > 0 ? canvas->row(0) : nullptr;
    const std::size_t canvasStride = canvas && h > 1 ? std::size_t(canvas->row(1) - canvasBase) : 0;

    int sx = 1;
    int sy = 1;
    while (map.findNext(sx, sy)) {
        const std::size_t k = phase.found++;
        traceContour(map, { sx, sy }, TraceTest::NonZero, contour);
        const std::size_t n = contour.size();
        const bool longEnough = int64_t(n) >= int64_t(filter);

        // Marking the contour and testing it against the frame lines in one pass over the points.
        bool touches = false;
        for (const Point& p : contour) {
            cells[map.index(p.x, p.y)] = 2;
            touches |= p.x == 1 || p.x == right || p.y == 1 || p.y == bottom;
        }

        int64_t fillCount = 0;
        if (longEnough) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const int x = contour[i].x;
                const int y = contour[i].y;
                uint8_t* const row = cells + map.index(0, y);
                if (row[x + 1] != 1)
                    continue;
                // The run clears x + 1 up to the next contour cell after it, or up to column W - 1.
                const int end = nextContourCell(row, x + 2, w - 1);
                const std::size_t run = std::size_t(end - x - 1);
                std::memset(row + x + 1, 0, run);
                if (touches)
                    continue;
                fillCount += int64_t(run);
                if (canvasBase)
                    std::memset(canvasBase + std::size_t(y) * canvasStride + std::size_t(x) + 1, fillSlot, run);
            }
        }

        for (const Point& p : contour)
            cells[map.index(p.x, p.y)] = 0;
        if (!touches && longEnough)
            sink.kept(k, contour, fillCount);

        if (!progress.step(progressPosition(std::size_t(sy), std::size_t(h - 1), 50))) {
            phase.cancelled = true;
            return phase;
        }
    }
    return phase;
}

} // namespace sift
