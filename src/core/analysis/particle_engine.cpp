#include "analysis/particle_engine.h"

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
    std::vector<Point> contour;
    contour.reserve(4096);

    int sx = 1;
    int sy = 1;
    while (map.findNext(sx, sy)) {
        const std::size_t k = phase.found++;
        traceContour(map, { sx, sy }, TraceTest::NonZero, contour);
        const std::size_t n = contour.size();
        const bool touches = touchesFrame(contour, w - 9, h - 2);
        const bool longEnough = int64_t(n) >= int64_t(filter);

        for (const Point& p : contour)
            cells[map.index(p.x, p.y)] = 2;

        int64_t fillCount = 0;
        if (longEnough) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const int x = contour[i].x;
                const int y = contour[i].y;
                uint8_t* const row = cells + map.index(0, y);
                if (row[x + 1] != 1)
                    continue;
                int j = 1;
                do {
                    row[x + j] = 0;
                    ++j;
                } while (row[x + j] != 2 && x + j < w - 1);
                if (touches)
                    continue;
                fillCount += j - 1;
                if (canvas)
                    std::memset(canvas->row(y) + x + 1, fillSlot, std::size_t(j - 1));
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
