#pragma once

#include "analysis/contour_tracer.h"
#include "analysis/particle_map.h"
#include "base/progress.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sift {

/// The cell value that outlines a kept particle under ContourCells::KeptOutline.
inline constexpr uint8_t kOutlineCell = 3;

/// What the cells of a contour mean, and when they are cleared.
enum class ContourCells {
    /// The contour cells are set to 2 before the fill and to 0 after it: a 2 means "contour of the
    /// particle being filled", and a fill run ends at one. The map must hold only 0 and 1 before the
    /// scan (a binary picture's map).
    MarkedTwo,
    /// The contour cells are set to 0 before the fill: a run ends at the first cell the fill does not
    /// take, the cleared contour included. Cells 1 and 2 are free to mean kinds of object pixel.
    ClearedFirst,
    /// A kept particle's contour cells are set to kOutlineCell before its fill and stay so: the fill
    /// (FillMode::BySink) tells the outline from the inside by them, and the scan, which starts particles
    /// only at cells equal to 1, passes over what a kept particle leaves. A dropped particle's contour
    /// cells are cleared first, as under ClearedFirst.
    KeptOutline,
};

/// How the inside of a particle is filled, from each contour point P_i, i = 0 .. N - 2 (all but the
/// repeated start point), along its row.
enum class FillMode {
    /// Every cell inside the outer contour (scan_detail::InsideSegments), background holes and what lies
    /// in them included: a run over each segment of a row between two contour cells that the contour
    /// winds round. Where no hole touches the contour these are the runs from each P_i whose right
    /// neighbour is 1 up to the next contour cell (2).
    InsideContour,
    /// Every cell that is 1 inside the outer contour: the runs of 1s in each inside segment, holes left
    /// out. Where no hole lies between two contour cells of a row with object cells beyond it, these are
    /// the runs of BothWaysOverOnes.
    InsideOverOnes,
    /// A run from x + 1 going right, then one from x - 1 going left, each while the cell is 1: holes
    /// stay out (and the object cells that a hole on each side hides from the contour with them).
    BothWaysOverOnes,
    /// As BothWaysOverOnes, each run going on while the cell is not 0 (1 and 2 alike).
    BothWaysOverObject,
    /// A kept particle is filled by the sink (ParticleSink::fillKept), with its contour cells marked
    /// kOutlineCell (needs ContourCells::KeptOutline); a dropped one is erased by the runs of
    /// BothWaysOverOnes, uncounted.
    BySink,
};

/// Which contour points are tested against the frame lines.
enum class FrameTest {
    EveryPoint, ///< P_0 .. P_(N - 1)
    /// P_1 .. P_(N - 1): the points as the trace adds them, so a start pixel on the frame counts only
    /// through the closing return to it, and a lone pixel never touches the frame.
    AddedPoints,
};

/// After which particles the scan phase reports its progress and polls for a stop.
enum class PollPoint {
    EveryParticle, ///< kept and dropped
    KeptParticle, ///< kept only: a map of dropped candidates is scanned without a poll
};

/// The progress positions the scan phase reports (sy is the row of the particle's start pixel, H the
/// map's height).
enum class ScanProgress {
    HalfByRow, ///< round(sy / (H - 1) * 50), halves to even: the scan is the first half of the run
    Row, ///< sy: the caller's run goes from 0 to H
};

/// The rules by which one analysis runs the particle engine's scan phase (scanMap). What every
/// analysis shares, and no rule changes: the raster scan from (1, 1) for the next start cell; the
/// 8-neighbour tracer (traceContour); the frame lines x = 1, y = 1, y = H - 2 and a right line; a
/// particle is kept only when it does not touch the frame, N >= F and the sink accepts it; the fill only
/// when N >= F; the poll after a particle.
///
/// The rules of each analysis (the constants below). Start and trace: "1" TraceTest::One, "!0"
/// TraceTest::NonZero; ends: TraceEnd; frame: the points tested (FrameTest) and the inset of the right
/// line; poll: after every particle or after kept ones only. The progress is ScanProgress::HalfByRow
/// under kBinaryMapRules and ScanProgress::Row under the others.
///
/// | rules               | start | trace | ends         | frame    | contour cells | fill               | poll  |
/// |---------------------|-------|-------|--------------|----------|---------------|--------------------|-------|
/// | kBinaryMapRules     | !0    | !0    | at start     | every, 9 | MarkedTwo     | InsideContour      | every |
/// | kBrightnessMapRules | 1     | 1     | at start     | every, 2 | ClearedFirst  | InsideOverOnes     | every |
/// | kTwoLevelMapRules   | 1     | !0    | or on repeat | every, 2 | ClearedFirst  | BothWaysOverObject | every |
/// | kKernelMapRules     | 1     | 1     | at start     | added, 2 | KeptOutline   | BySink             | kept  |
///
/// kBinaryMapRules: flour, binary contours, batch flour. kBrightnessMapRules: colour contours, batch
/// grain, the album. kTwoLevelMapRules: groats and batch groats (1 dark, 2 light). kKernelMapRules:
/// grain (kept kernels stay in the map as 3 and 5).
///
/// What an analysis does with a particle (judge it by its length, measure it, number it, count its
/// light pixels, the area as fill + N or fill + N - 1, paint its runs, fill it by its own rules) belongs
/// to its ParticleSink, not to the rules.
struct ScanRules {
    /// Cells at which a particle starts in the raster scan. One keeps the light cells (2) of a
    /// two-level map, and what a kept kernel leaves (3, 5), from starting a particle.
    TraceTest start = TraceTest::NonZero;
    /// Cells the tracer steps on.
    TraceTest trace = TraceTest::NonZero;
    /// When the tracer stops. A trace that may step on cells which cannot start a particle can miss its
    /// start for ever, so it also ends on a repeated state.
    TraceEnd end = TraceEnd::BackAtStart;
    /// The contour points tested against the frame lines.
    FrameTest frame = FrameTest::EveryPoint;
    /// The right frame line is x = W - rightFrameInset. A binary map's last 1 to 8 columns are never
    /// read, so its line is x = W - 9; a brightness map's line is x = W - 2.
    int rightFrameInset = 9;
    ContourCells contourCells = ContourCells::MarkedTwo;
    FillMode fill = FillMode::InsideContour;
    PollPoint poll = PollPoint::EveryParticle;
    ScanProgress progress = ScanProgress::HalfByRow;

    bool operator==(const ScanRules&) const = default;
};

/// The rules of the map of a 1-bit picture (flour, binary contours, batch flour).
inline constexpr ScanRules kBinaryMapRules {};
/// The rules of a one-level brightness map (colour contours; batch grain and the album use them too).
inline constexpr ScanRules kBrightnessMapRules { .start = TraceTest::One,
    .trace = TraceTest::One,
    .rightFrameInset = 2,
    .contourCells = ContourCells::ClearedFirst,
    .fill = FillMode::InsideOverOnes,
    .progress = ScanProgress::Row };
/// The rules of a two-level brightness map, 1 dark and 2 light object pixels (groats, batch groats).
inline constexpr ScanRules kTwoLevelMapRules { .start = TraceTest::One,
    .trace = TraceTest::NonZero,
    .end = TraceEnd::BackAtStartOrRepeat,
    .rightFrameInset = 2,
    .contourCells = ContourCells::ClearedFirst,
    .fill = FillMode::BothWaysOverObject,
    .progress = ScanProgress::Row };
/// The rules of grain's kernel map: a one-level brightness map in which every kept kernel stays, its
/// outline as kOutlineCell and its inside as the sink's fill leaves it; the filter is 0 (the sink judges
/// a kernel by its length), so every dropped kernel is erased.
inline constexpr ScanRules kKernelMapRules { .start = TraceTest::One,
    .trace = TraceTest::One,
    .frame = FrameTest::AddedPoints,
    .rightFrameInset = 2,
    .contourCells = ContourCells::KeptOutline,
    .fill = FillMode::BySink,
    .poll = PollPoint::KeptParticle,
    .progress = ScanProgress::Row };

/// Receives what the scan phase finds. For a particle that will be kept (it does not touch the frame,
/// N >= F and accepts says yes) the engine first hands over its fill runs (or has fillKept fill it),
/// then the particle itself; particles that are dropped reach the sink only through accepts, or not at
/// all (they are only counted in ScanPhase::found).
class ParticleSink {
public:
    virtual ~ParticleSink() = default;
    /// Asked, before the fill, for a particle that does not touch the frame and has N >= F: false drops
    /// it (its fill runs are then neither counted nor handed over). The contour is P_0 .. P_(N - 1).
    virtual bool accepts(const std::vector<Point>& contour)
    {
        (void)contour;
        return true;
    }
    /// One fill run of a kept particle: cells x0 .. x1 (x0 <= x1) of row y, which row[x0 .. x1] holds
    /// as they were before the run cleared them (a two-level map tells dark from light by them). Under
    /// the inside fills the runs come row by row from the top, each row from the left; under the
    /// both-ways fills in the order of the contour points, for each point the right run before the left.
    virtual void fillRun(int y, int x0, int x1, const uint8_t* row) { (void)y, (void)x0, (void)x1, (void)row; }
    /// Under FillMode::BySink: fills a kept particle whose contour cells are kOutlineCell, by the sink's
    /// own rules, and returns the count that kept receives as fillCount.
    virtual int64_t fillKept(ParticleMap& map, const std::vector<Point>& contour)
    {
        (void)map, (void)contour;
        return 0;
    }
    /// index is k, the particle's place among all particles found (dropped ones included); contour is
    /// its list P_0 .. P_(N - 1); fillCount the number of cells its fill runs covered (under
    /// FillMode::BySink what fillKept returned).
    virtual void kept(std::size_t index, const std::vector<Point>& contour, int64_t fillCount) = 0;
};

/// What the scan phase leaves: K, the number of particles found, how many of their traces ended on a
/// repeated state (TraceEnd::BackAtStartOrRepeat), and whether it was stopped.
struct ScanPhase {
    std::size_t found = 0;
    std::size_t endedOnRepeat = 0;
    /// The particles the perimeter filter dropped: those that do not touch the frame and whose contour
    /// has fewer than F points, each once. The layers such a particle leaves inside its contour (found
    /// again one after the other, as its inside is not filled) are part of it and not counted again.
    std::size_t filtered = 0;
    bool cancelled = false;
};

/// The scan phase of the particle engine. From (1, 1) the map is scanned in raster order for a cell
/// passing rules.start; each one starts a particle whose outer contour is traced with rules.trace until
/// rules.end. The particle touches the frame when a contour point (rules.frame) lies on x = 1,
/// x = W - rules.rightFrameInset, y = 1 or y = H - 2. It is kept when it does not touch the frame,
/// N >= filter and sink.accepts(contour). Its contour cells are marked or cleared (rules.contourCells);
/// when N >= filter its inside is filled by rules.fill, every run clearing its cells and, for a kept
/// particle, counted and handed to sink.fillRun (or the sink's fillKept fills it). Then the contour
/// cells are cleared under MarkedTwo; a dropped particle goes no further (with N < filter and a
/// MarkedTwo map its inside stays in the map and is found again, one layer at a time), a kept one
/// goes to sink.kept. After each particle (rules.poll) progress.step (rules.progress) is the poll point;
/// a false answer ends the phase as cancelled.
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

// The inside of a particle's outer contour, row by row: the cells that are not contour cells and that no
// path of steps to 4-neighbours, over cells that are not contour cells, joins to the outside of the
// contour's box. A closed 8-neighbour contour is such a wall, so a cell is inside exactly when the
// contour winds round it, which a row tells from the left: every contour step from row y down to row
// y + 1 counts +1 at its row-y end, every step from row y + 1 up to row y counts -1 at its row-y end, and
// the cells between two neighbouring contour cells of row y (a segment) are inside when the count of
// the contour cells left of them is not 0. A fill that takes every inside segment counts a particle
// once, however its holes lie: a run that only starts next to a contour point stops at a hole beside
// the contour and leaves the rest of its row to be found again as a particle of its own.
class InsideSegments {
public:
    /// Calls segment(y, x0, x1), x0 <= x1, for every inside segment of a closed contour P_0 .. P_(N - 1)
    /// (P_(N - 1) = P_0; none for an open one), row by row from the top, each row from the left; the cells x0 - 1 and
    /// x1 + 1 are contour cells.
    template <typename Segment> void forEach(const std::vector<Point>& contour, Segment segment)
    {
        if (contour.size() < 4)
            return; // a lone pixel or two: nothing inside
        if (!(contour.back() == contour.front()))
            return; // a trace that ended on a repeat encloses nothing for certain
        const std::size_t n = contour.size() - 1; // the points P_0 .. P_(n - 1) once each
        int top = contour[0].y;
        int bottom = top;
        for (std::size_t i = 1; i < n; ++i) {
            top = std::min(top, contour[i].y);
            bottom = std::max(bottom, contour[i].y);
        }
        const std::size_t rows = std::size_t(bottom - top + 1);
        m_start.assign(rows + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            ++m_start[std::size_t(contour[i].y - top) + 1];
        for (std::size_t r = 0; r < rows; ++r)
            m_start[r + 1] += m_start[r];
        m_cursor.assign(m_start.begin(), m_start.end() - 1);
        m_marks.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Point p = contour[i];
            const int below = p.y + 1;
            const int wind = int(contour[i + 1].y == below) - int(contour[i == 0 ? n - 1 : i - 1].y == below);
            m_marks[m_cursor[std::size_t(p.y - top)]++] = { p.x, wind };
        }
        for (std::size_t r = 0; r < rows; ++r) {
            Mark* const first = m_marks.data() + m_start[r];
            Mark* const last = m_marks.data() + m_start[r + 1];
            sortByColumn(first, last);
            int wind = 0;
            for (Mark* m = first; m != last;) {
                const int x = m->x;
                for (; m != last && m->x == x; ++m)
                    wind += m->wind;
                if (m != last && wind != 0 && m->x > x + 1)
                    segment(top + int(r), x + 1, m->x - 1);
            }
        }
    }

private:
    struct Mark {
        int x;
        int wind;
    };

    static void sortByColumn(Mark* first, Mark* last)
    {
        if (last - first > 24) {
            std::sort(first, last, [](const Mark& a, const Mark& b) { return a.x < b.x; });
            return;
        }
        for (Mark* i = first + 1; i < last; ++i)
            for (Mark* j = i; j > first && j[-1].x > j->x; --j)
                std::swap(j[-1], *j);
    }

    std::vector<std::size_t> m_start; // per row of the box, its first mark; one more at the end
    std::vector<std::size_t> m_cursor;
    std::vector<Mark> m_marks;
};

// The fill of one particle under FillMode::InsideContour: every inside segment is one run (holes
// included). The runs of a dropped particle are neither counted nor handed to the sink. Returns the
// cells counted.
template <typename Sink>
int64_t fillInsideContour(const std::vector<Point>& contour, uint8_t* cells, const ParticleMap& map, bool dropped,
    Sink& sink, InsideSegments& inside)
{
    int64_t count = 0;
    inside.forEach(contour, [&](int y, int x0, int x1) {
        uint8_t* const row = cells + map.index(0, y);
        if (!dropped) {
            count += x1 - x0 + 1;
            sink.fillRun(y, x0, x1, row);
        }
        std::memset(row + x0, 0, std::size_t(x1 - x0 + 1));
    });
    return count;
}

// The fill of one particle under FillMode::InsideOverOnes: in every inside segment, each run of cells
// that are 1 (holes stay out).
template <typename Sink>
int64_t fillInsideOverOnes(const std::vector<Point>& contour, uint8_t* cells, const ParticleMap& map, bool dropped,
    Sink& sink, InsideSegments& inside)
{
    int64_t count = 0;
    inside.forEach(contour, [&](int y, int x0, int x1) {
        uint8_t* const row = cells + map.index(0, y);
        for (int x = x0; x <= x1;) {
            if (row[x] != 1) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end <= x1 && row[end] == 1)
                ++end;
            if (!dropped) {
                count += end - x;
                sink.fillRun(y, x, end - 1, row);
            }
            std::memset(row + x, 0, std::size_t(end - x));
            x = end;
        }
    });
    return count;
}

// The fill of one particle under the two both-ways modes; Take tells the cells a run goes over. The
// frame cells are 0, so no run leaves the map.
template <typename Sink, typename Take>
int64_t fillBothWays(
    const std::vector<Point>& contour, uint8_t* cells, const ParticleMap& map, bool dropped, Sink& sink, Take take)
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
            if (!dropped) {
                count += right - x - 1;
                sink.fillRun(y, x + 1, right - 1, row);
            }
            std::memset(row + x + 1, 0, std::size_t(right - x - 1));
        }
        int left = x - 1;
        while (take(row[left]))
            --left;
        if (left < x - 1) {
            if (!dropped) {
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
    std::vector<Point> contour;
    contour.reserve(4096);
    scan_detail::InsideSegments inside;
    auto onFrame = [&](Point p) { return p.x == 1 || p.x == right || p.y == 1 || p.y == bottom; };
    // The frame test of the points from `first` on.
    auto touchesFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < contour.size(); ++i)
            if (onFrame(contour[i]))
                return true;
        return false;
    };

    // The cells inside the contour of a particle shorter than the filter, one byte per cell, made at the
    // first such particle with an inside: a particle that starts there is one of its layers.
    std::vector<uint8_t> layers;
    auto markLayers = [&] {
        inside.forEach(contour, [&](int y, int x0, int x1) {
            if (layers.empty())
                layers.assign(std::size_t(map.width()) * std::size_t(h), 0);
            std::memset(layers.data() + std::size_t(y) * std::size_t(map.width()) + std::size_t(x0), 1,
                std::size_t(x1 - x0 + 1));
        });
    };

    int sx = 1;
    int sy = 1;
    while (rules.start == TraceTest::One ? map.findNextOne(sx, sy) : map.findNext(sx, sy)) {
        const std::size_t k = phase.found++;
        if (traceContour(map, { sx, sy }, rules.trace, rules.end, contour))
            ++phase.endedOnRepeat;
        const bool longEnough = int64_t(contour.size()) >= int64_t(filter);

        bool keep = false;
        if (rules.contourCells == ContourCells::KeptOutline) {
            // The mark depends on the verdict, so the frame test comes first.
            keep = !touchesFrom(rules.frame == FrameTest::AddedPoints ? 1 : 0) && longEnough && sink.accepts(contour);
            const uint8_t mark = keep ? kOutlineCell : 0;
            for (const Point& p : contour)
                cells[map.index(p.x, p.y)] = mark;
        } else {
            // Marking (or clearing) the contour and testing it against the frame lines in one pass; a start
            // point on the frame is looked at again when only the added points count.
            const uint8_t mark = rules.contourCells == ContourCells::MarkedTwo ? 2 : 0;
            bool touches = false;
            for (const Point& p : contour) {
                cells[map.index(p.x, p.y)] = mark;
                touches |= onFrame(p);
            }
            if (touches && rules.frame == FrameTest::AddedPoints && onFrame(contour[0]))
                touches = touchesFrom(1);
            keep = !touches && longEnough && sink.accepts(contour);
        }

        if (!longEnough) {
            const bool layer = !layers.empty() && layers[std::size_t(sy) * std::size_t(map.width()) + std::size_t(sx)];
            if (!layer) {
                phase.filtered += !touchesFrom(rules.frame == FrameTest::AddedPoints ? 1 : 0);
                markLayers();
            }
        }

        int64_t fillCount = 0;
        if (longEnough) {
            switch (rules.fill) {
            case FillMode::InsideContour:
                fillCount = scan_detail::fillInsideContour(contour, cells, map, !keep, sink, inside);
                break;
            case FillMode::InsideOverOnes:
                fillCount = scan_detail::fillInsideOverOnes(contour, cells, map, !keep, sink, inside);
                break;
            case FillMode::BothWaysOverOnes:
                fillCount
                    = scan_detail::fillBothWays(contour, cells, map, !keep, sink, [](uint8_t c) { return c == 1; });
                break;
            case FillMode::BothWaysOverObject:
                fillCount
                    = scan_detail::fillBothWays(contour, cells, map, !keep, sink, [](uint8_t c) { return c != 0; });
                break;
            case FillMode::BySink:
                if (keep)
                    fillCount = sink.fillKept(map, contour);
                else
                    scan_detail::fillBothWays(contour, cells, map, true, sink, [](uint8_t c) { return c == 1; });
                break;
            }
        }

        if (rules.contourCells == ContourCells::MarkedTwo)
            for (const Point& p : contour)
                cells[map.index(p.x, p.y)] = 0;
        if (keep)
            sink.kept(k, contour, fillCount);
        else if (rules.poll == PollPoint::KeptParticle)
            continue;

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
