#include "analysis/groats_analysis.h"

#include "analysis/box_chord.h"
#include "analysis/contour_store.h"
#include "analysis/contour_tracer.h"
#include "analysis/kernel_contour.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "base/image_error.h"
#include "imaging/draw.h"
#include "imaging/draw_indexed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace sift {

namespace {

// True when a contour point lies on one of the frame lines x = 1, x = right, y = 1, y = bottom.
bool touchesFrame(const std::vector<Point>& contour, int right, int bottom)
{
    for (const Point& p : contour)
        if (p.x == 1 || p.x == right || p.y == 1 || p.y == bottom)
            return true;
    return false;
}

constexpr Colour kWhite = makeColour(255, 255, 255);

GroatsResult finished(AnalysisOutcome outcome)
{
    GroatsResult result;
    result.outcome = outcome;
    return result;
}

// The two-level map: 2 light, 1 dark, 0 background; column W - 1 is not read, the frame cleared.
ParticleMap groatsMap(const Picture& source, int level, int inner, bool backgroundIsBlack)
{
    const int w = source.width();
    const int h = source.height();
    ParticleMap map(w, h);
    std::array<uint8_t, 766> value {};
    for (int sum = 0; sum < 766; ++sum) {
        const int m = sum / 3;
        if (backgroundIsBlack)
            value[std::size_t(sum)] = m > inner ? 2 : m > level ? 1 : 0;
        else
            value[std::size_t(sum)] = m < 255 - inner ? 2 : m < 255 - level ? 1 : 0;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = source.row(y);
        uint8_t* dst = map.data() + map.index(0, y);
        for (int x = 0; x < w - 1; ++x, src += 3)
            dst[x] = value[std::size_t(src[0]) + src[1] + src[2]];
    }
    map.clearFrame();
    return map;
}

bool findNextDark(const ParticleMap& map, int& x, int& y)
{
    const int w = map.width();
    const int h = map.height();
    if (w < 3 || h < 3 || y > h - 2)
        return false;
    const uint8_t* from = map.data() + map.index(x, y);
    const uint8_t* end = map.data() + map.index(w - 1, h - 2);
    const void* found = std::memchr(from, 1, std::size_t(end - from));
    if (!found)
        return false;
    const std::size_t at = std::size_t(static_cast<const uint8_t*>(found) - map.data());
    x = int(at % std::size_t(w));
    y = int(at / std::size_t(w));
    return true;
}

// The 8-neighbour trace over non-zero cells, as traceContour with TraceTest::NonZero, that also ends
// when the state after a step, (pixel, code of the step), has occurred before: the next step depends
// only on that state, so from then on the trace would repeat itself without coming back to its start.
// The point that repeats the state is kept as the last point. seen holds a bit per code for every cell
// (all 0 between calls). Returns true when the trace ended on a repeat.
bool traceOnce(const ParticleMap& map, std::vector<uint8_t>& seen, Point start, std::vector<Point>& out)
{
    const std::ptrdiff_t w = map.width();
    std::array<std::ptrdiff_t, 9> offset {};
    for (int c = 1; c <= 8; ++c)
        offset[std::size_t(c)] = kDirectionX[std::size_t(c)] + kDirectionY[std::size_t(c)] * w;
    const uint8_t* const cells = map.data();
    const std::size_t home = map.index(start.x, start.y);
    std::size_t here = home;
    Point point = start;
    int d = 1;
    bool repeated = false;
    out.clear();
    out.push_back(start);
    for (;;) {
        int c = kStartCode[std::size_t(d)];
        int tries = 0;
        while (tries < 8 && cells[std::ptrdiff_t(here) + offset[std::size_t(c)]] == 0) {
            c = c % 8 + 1;
            ++tries;
        }
        if (tries == 8)
            break;
        here = std::size_t(std::ptrdiff_t(here) + offset[std::size_t(c)]);
        point.x += kDirectionX[std::size_t(c)];
        point.y += kDirectionY[std::size_t(c)];
        out.push_back(point);
        d = c;
        if (here == home)
            break;
        const uint8_t bit = uint8_t(1u << (c - 1));
        if (seen[here] & bit) {
            repeated = true;
            break;
        }
        seen[here] |= bit;
    }
    for (const Point& p : out)
        seen[map.index(p.x, p.y)] = 0;
    return repeated;
}

// Width across the chord (a, b) as flour computes it, with box diagonals: side one P_(a+1) .. P_(b-2),
// side two P_b .. P_(N-2) and P_0 .. P_(a-2).
int64_t boxWidth(const std::vector<Point>& p, const BoxChord& chord)
{
    const Point pa = p[chord.a];
    const Point pb = p[chord.b];
    const double twiceLength = 2.0 * std::sqrt(double(chord.d));
    auto largest = [&](int64_t from, int64_t to, double best) {
        for (int64_t i = from; i <= to; ++i) {
            const int64_t dA2 = boxDiagonalSquared(pa, p[std::size_t(i)]);
            const int64_t dB2 = boxDiagonalSquared(pb, p[std::size_t(i)]);
            const double t = double(dA2 + chord.d - dB2) / twiceLength;
            best = std::max(best, double(dA2) - t * t);
        }
        return best;
    };
    const int64_t a = int64_t(chord.a);
    const int64_t b = int64_t(chord.b);
    const int64_t last = int64_t(p.size()) - 2;
    const double side1 = largest(a + 1, b - 2, 0.0);
    const double side2 = largest(0, a - 2, largest(b, last, 0.0));
    return int64_t(std::nearbyint(std::sqrt(side1) + std::sqrt(side2)));
}

GroatsResult analyse(
    const GroatsParams& params, const Picture& source, const DisplayOptions& display, Progress& progress)
{
    const int w = source.width();
    const int h = source.height();
    Picture length;
    try {
        length = makeWhitePicture(w, h);
    } catch (const ImageError&) {
        return finished(AnalysisOutcome::NoResources);
    }
    IndexedCanvas numbers(w, h, kWhite);
    const uint8_t darkSlot = numbers.slot(display.darkFillColour);
    const uint8_t lightSlot = numbers.slot(display.lightFillColour);
    const uint8_t lineSlot = numbers.slot(display.lineColour);
    const uint8_t textSlot = numbers.slot(display.textColour);
    const uint8_t whiteSlot = numbers.slot(kWhite);

    ParticleMap map = groatsMap(source, params.level, params.inner, display.backgroundIsBlack);
    uint8_t* const cells = map.data();
    std::vector<uint8_t> seen(std::size_t(w) * std::size_t(h), 0);
    std::vector<Point> contour;
    contour.reserve(4096);
    ContourStore kept;
    BoxChordFinder finder;
    std::vector<ParticleMeasure> rows;
    std::vector<Point> starts;
    std::size_t endless = 0;

    int sx = 1;
    int sy = 1;
    while (findNextDark(map, sx, sy)) {
        if (traceOnce(map, seen, { sx, sy }, contour))
            ++endless;
        const std::size_t n = contour.size();
        const bool touches = touchesFrame(contour, w - 2, h - 2);
        const bool longEnough = int64_t(n) >= int64_t(params.filter);
        for (const Point& p : contour)
            cells[map.index(p.x, p.y)] = 0;

        int64_t dark = 0;
        int64_t total = 0;
        if (longEnough) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const int x = contour[i].x;
                const int y = contour[i].y;
                uint8_t* const row = cells + map.index(0, y);
                uint8_t* const slots = numbers.row(y);
                uint8_t* const to = length.row(y);
                const uint8_t* const from = source.row(y);
                auto take = [&](int j) {
                    if (!touches) {
                        if (row[j] == 1) {
                            slots[j] = darkSlot;
                            ++dark;
                        } else {
                            slots[j] = lightSlot;
                        }
                        ++total;
                        std::memcpy(to + 3 * std::size_t(j), from + 3 * std::size_t(j), 3);
                    }
                    row[j] = 0;
                };
                for (int j = x + 1; row[j] == 1 || row[j] == 2; ++j)
                    take(j);
                for (int j = x - 1; row[j] == 1 || row[j] == 2; --j)
                    take(j);
            }
        }

        if (!touches && longEnough) {
            kept.add(contour);
            if (n >= 2) {
                const BoxChord chord = finder.firstPair(contour.data(), n);
                ParticleMeasure r;
                r.number = int64_t(rows.size()) + 1;
                r.length = int64_t(std::nearbyint(std::sqrt(double(chord.d))));
                r.width = boxWidth(contour, chord);
                r.area = total + int64_t(n) - 1;
                r.perimeter = stepsAndTurns(contour);
                r.lightArea = r.area - dark;
                r.label = contour[0];
                rows.push_back(r);
                starts.push_back(contour[0]);
                const Point a = contour[chord.a];
                const Point b = contour[chord.b];
                drawLine(length, a.x, a.y, b.x, b.y, display.lineColour);
                numbers.number(contour[0].x, contour[0].y, std::to_string(rows.size()), textSlot,
                    display.transparentText, whiteSlot);
            }
        }

        if (!progress.step(sy))
            return finished(AnalysisOutcome::Cancelled);
    }

    const PixelBytes line = colourToPixelBytes(display.lineColour);
    for (std::size_t id = 0; id < kept.size(); ++id) {
        kept.get(id, contour);
        for (const Point& p : contour) {
            putPixel(length, p.x, p.y, line);
            numbers.put(p.x, p.y, lineSlot);
        }
    }
    progress.step(h); // the end of the run, not a poll point
    if (rows.empty())
        return finished(AnalysisOutcome::NothingFound);

    GroatsResult result;
    result.outcome = AnalysisOutcome::Done;
    result.endlessTraces = endless;
    result.labelX.reserve(rows.size());
    result.labelY.reserve(rows.size());
    for (const Point& p : starts) {
        result.labelX.push_back(p.x);
        result.labelY.push_back(p.y);
    }
    result.rows = std::move(rows);
    result.lengthPicture = std::move(length);
    result.numbersPicture = numbers.finish();
    return result;
}

} // namespace

GroatsResult run(const GroatsParams& params, const Picture& picture, const DisplayOptions& display, Progress& progress)
{
    return runOnColourPicture(
        picture, progress, [&](const Picture& colour) { return analyse(params, colour, display, progress); }, finished);
}

} // namespace sift
