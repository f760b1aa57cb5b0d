#pragma once

#include "analysis/contour_tracer.h"
#include "analysis/particle_map.h"
#include "base/progress.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sift {

/// What the cells of a contour mean while its particle is filled.
enum class ContourCells {
    /// The contour cells are set to 2 before the fill and to 0 after it: a 2 means "contour of the
    /// particle being filled", and a fill run ends at one. The map must hold only 0 and 1 before the
    /// scan (a binary picture's map).
    MarkedTwo,
    /// The contour cells are set to 0 before the fill: a run ends at the first cell the fill does not
    /// take, the cleared contour included. Cells 1 and 2 are free to mean kinds of object pixel.
    ClearedFirst,
};

/// How the inside of a particle is filled, from each contour point P_i, i = 0 .. N - 2 (all but the
/// repeated start point), along its row.
enum class FillMode {
    /// Only when the cell right of P_i is 1: a run from x + 1 going right, taking every cell up to the
    /// next contour cell (2) or column W - 1, background holes included (needs ContourCells::MarkedTwo).
    RightToContour,
    /// A run from x + 1 going right, then one from x - 1 going left, each while the cell is 1: holes
    /// stay out.
    BothWaysOverOnes,
    /// As BothWaysOverOnes, each run going on while the cell is not 0 (1 and 2 alike).
    BothWaysOverObject,
};

/// The progress positions the scan phase reports after each particle (sy is the row of the particle's
/// start pixel, H the map's height).
enum class ScanProgress {
    HalfByRow, ///< round(sy / (H - 1) * 50), halves to even: the scan is the first half of the run
    Row, ///< sy: the caller's run goes from 0 to H
};

/// The rules by which one analysis runs the particle engine's scan phase (scanMap). What every
/// analysis shares, and no rule changes: the raster scan from (1, 1) for the next start cell; the
/// 8-neighbour tracer and its stop rule (traceContour); the frame test on x = 1, y = 1, y = H - 2 and
/// the right line; the filter (a particle is kept only when N >= F and it does not touch the frame);
/// the fill only when N >= F; the contour cells cleared at the end; the poll after every particle.
///
/// The analyses and their rules (the constants below):
///
/// | analysis                          | start   | trace   | right frame | contour cells | fill               |
/// progress  |
/// |-----------------------------------|---------|---------|-------------|---------------|--------------------|-----------|
/// | flour, binary contours, batch flour (1-bit map) | NonZero | NonZero | W - 9 | MarkedTwo | RightToContour |
/// HalfByRow | | colour contours, batch grain, album (brightness map, 0/1) | One | One | W - 2 | ClearedFirst |
/// BothWaysOverOnes | Row | | groats, batch groats (two-level map: 1 dark, 2 light) | One | NonZero | W - 2 |
/// ClearedFirst | BothWaysOverObject | Row |
///
/// What an analysis does with a particle (measure it, number it, count its light pixels, the area as
/// fill + N or fill + N - 1, paint its runs) belongs to its ParticleSink, not to the rules.
struct ScanRules {
    /// Cells at which a particle starts in the raster scan. One keeps the light cells (2) of a
    /// two-level map from starting a particle.
    TraceTest start = TraceTest::NonZero;
    /// Cells the tracer steps on.
    TraceTest trace = TraceTest::NonZero;
    /// The right frame line is x = W - rightFrameInset. A binary map's last 1 to 8 columns are never
    /// read, so its line is x = W - 9; a brightness map's line is x = W - 2.
    int rightFrameInset = 9;
    ContourCells contourCells = ContourCells::MarkedTwo;
    FillMode fill = FillMode::RightToContour;
    ScanProgress progress = ScanProgress::HalfByRow;

    bool operator==(const ScanRules&) const = default;
};

/// The rules of the map of a 1-bit picture (flour, binary contours, batch flour).
inline constexpr ScanRules kBinaryMapRules {};
/// The rules of a one-level brightness map (colour contours; batch grain and the album use them too).
inline constexpr ScanRules kBrightnessMapRules { TraceTest::One, TraceTest::One, 2, ContourCells::ClearedFirst,
    FillMode::BothWaysOverOnes, ScanProgress::Row };
/// The rules of a two-level brightness map, 1 dark and 2 light object pixels (groats, batch groats).
inline constexpr ScanRules kTwoLevelMapRules { TraceTest::One, TraceTest::NonZero, 2, ContourCells::ClearedFirst,
    FillMode::BothWaysOverObject, ScanProgress::Row };

/// Receives what the scan phase finds. For a particle that will be kept (it does not touch the frame
/// and N >= F) the engine first hands over its fill runs, then the particle itself; particles that are
/// dropped reach the sink not at all (they are only counted in ScanPhase::found).
class ParticleSink {
public:
    virtual ~ParticleSink() = default;
    /// One fill run of a kept particle: cells x0 .. x1 (x0 <= x1) of row y, which row[x0 .. x1] holds
    /// as they were before the run cleared them (a two-level map tells dark from light by them). The
    /// runs come in the order of the contour points, for each point the right run before the left.
    virtual void fillRun(int y, int x0, int x1, const uint8_t* row) { (void)y, (void)x0, (void)x1, (void)row; }
    /// index is k, the particle's place among all particles found (dropped ones included); contour is
    /// its list P_0 .. P_(N - 1); fillCount the number of cells its fill runs covered.
    virtual void kept(std::size_t index, const std::vector<Point>& contour, int64_t fillCount) = 0;
};

/// What the scan phase leaves: K, the number of particles found, and whether it was stopped.
struct ScanPhase {
    std::size_t found = 0;
    bool cancelled = false;
};

/// The scan phase of the particle engine. From (1, 1) the map is scanned in raster order for a cell
/// passing rules.start; each one starts a particle whose outer contour is traced with rules.trace. The
/// particle touches the frame when a contour point lies on x = 1, x = W - rules.rightFrameInset, y = 1
/// or y = H - 2. Its contour cells are marked or cleared (rules.contourCells); when N >= filter its
/// inside is filled by rules.fill, every run clearing its cells and, unless the particle touches the
/// frame, counted and handed to sink.fillRun. Then the contour cells are cleared; a particle that
/// touches the frame or has N < filter is dropped (with N < filter and a RightToContour fill its inside
/// stays in the map and is found again, one layer at a time), any other goes to sink.kept. After each
/// particle progress.step (rules.progress) is the poll point; a false answer ends the phase as
/// cancelled.
///
/// A template over the sink so that an analysis passing its own final sink class gets the fill runs
/// without a virtual call; any ParticleSink works.
template <std::derived_from<ParticleSink> Sink>
ScanPhase scanMap(ParticleMap& map, const ScanRules& rules, int filter, Sink& sink, Progress& progress);

/// round(part / whole * span) with halves to even, as the progress positions are computed; 0 when
/// whole is 0.
long progressPosition(std::size_t part, std::size_t whole, long span);

// ---------------------------------------------------------------------------------------------------
// The scan loop.

namespace scan_detail {

// The first column in [from, limit) whose cell is 2 (a contour cell), or limit. Maps under
// ContourCells::MarkedTwo hold only 0, 1 and 2, so bit 1 of a cell is set exactly for a contour cell
// and eight cells are tested at once; the runs inside a particle are long enough for that to pay.
inline int nextContourCell(const uint8_t* row, int from, int limit)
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

// The fill of one particle under FillMode::RightToContour. Returns the cells counted.
template <typename Sink>
int64_t fillRightToContour(
    const std::vector<Point>& contour, uint8_t* cells, const ParticleMap& map, bool touches, Sink& sink)
{
    const int w = map.width();
    int64_t count = 0;
    for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
        const int x = contour[i].x;
        const int y = contour[i].y;
        uint8_t* const row = cells + map.index(0, y);
        if (row[x + 1] != 1)
            continue;
        // The run takes x + 1 up to the next contour cell after it, or up to column W - 1.
        const int end = nextContourCell(row, x + 2, w - 1);
        if (!touches) {
            count += end - x - 1;
            sink.fillRun(y, x + 1, end - 1, row);
        }
        std::memset(row + x + 1, 0, std::size_t(end - x - 1));
    }
    return count;
}

// The fill of one particle under the two both-ways modes; Take tells the cells a run goes over. The
// frame cells are 0, so no run leaves the map.
template <typename Sink, typename Take>
int64_t fillBothWays(
    const std::vector<Point>& contour, uint8_t* cells, const ParticleMap& map, bool touches, Sink& sink, Take take)
{
    int64_t count = 0;
    for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
        const int x = contour[i].x;
        const int y = contour[i].y;
        uint8_t* const row = cells + map.index(0, y);
        int right = x + 1;
        while (take(row[right]))
            ++right;
        if (right > x + 1) {
            if (!touches) {
                count += right - x - 1;
                sink.fillRun(y, x + 1, right - 1, row);
            }
            std::memset(row + x + 1, 0, std::size_t(right - x - 1));
        }
        int left = x - 1;
        while (take(row[left]))
            --left;
        if (left < x - 1) {
            if (!touches) {
                count += x - 1 - left;
                sink.fillRun(y, left + 1, x - 1, row);
            }
            std::memset(row + left + 1, 0, std::size_t(x - 1 - left));
        }
    }
    return count;
}

} // namespace scan_detail

template <std::derived_from<ParticleSink> Sink>
ScanPhase scanMap(ParticleMap& map, const ScanRules& rules, int filter, Sink& sink, Progress& progress)
{
    ScanPhase phase;
    const int h = map.height();
    uint8_t* const cells = map.data();
    const int right = map.width() - rules.rightFrameInset;
    const int bottom = h - 2;
    const uint8_t contourMark = rules.contourCells == ContourCells::MarkedTwo ? 2 : 0;
    std::vector<Point> contour;
    contour.reserve(4096);

    int sx = 1;
    int sy = 1;
    while (rules.start == TraceTest::One ? map.findNextOne(sx, sy) : map.findNext(sx, sy)) {
        const std::size_t k = phase.found++;
        // A start on a 1 with a trace over any object cell need not be its particle's first cell in raster
        // order, and such a trace can circle a loop of light cells for ever: it ends on a repeated state.
        if (rules.start == TraceTest::One && rules.trace == TraceTest::NonZero)
            traceContourUntilRepeat(map, { sx, sy }, rules.trace, contour);
        else
            traceContour(map, { sx, sy }, rules.trace, contour);
        const bool longEnough = int64_t(contour.size()) >= int64_t(filter);

        // Marking (or clearing) the contour and testing it against the frame lines in one pass.
        bool touches = false;
        for (const Point& p : contour) {
            cells[map.index(p.x, p.y)] = contourMark;
            touches |= p.x == 1 || p.x == right || p.y == 1 || p.y == bottom;
        }

        int64_t fillCount = 0;
        if (longEnough) {
            switch (rules.fill) {
            case FillMode::RightToContour:
                fillCount = scan_detail::fillRightToContour(contour, cells, map, touches, sink);
                break;
            case FillMode::BothWaysOverOnes:
                fillCount
                    = scan_detail::fillBothWays(contour, cells, map, touches, sink, [](uint8_t c) { return c == 1; });
                break;
            case FillMode::BothWaysOverObject:
                fillCount
                    = scan_detail::fillBothWays(contour, cells, map, touches, sink, [](uint8_t c) { return c != 0; });
                break;
            }
        }

        if (contourMark != 0)
            for (const Point& p : contour)
                cells[map.index(p.x, p.y)] = 0;
        if (!touches && longEnough)
            sink.kept(k, contour, fillCount);

        const long position = rules.progress == ScanProgress::HalfByRow
            ? progressPosition(std::size_t(sy), std::size_t(h - 1), 50)
            : long(sy);
        if (!progress.step(position)) {
            phase.cancelled = true;
            return phase;
        }
    }
    return phase;
}

} // namespace sift
