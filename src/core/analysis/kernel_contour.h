#pragma once

#include "analysis/box_chord.h"
#include "analysis/contour_tracer.h"
#include "analysis/particle_measure.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sift {

/// The contour of one kernel in grain analysis while it is traced, with the rules that decide whether
/// the kernel is kept and the measures of a kept one.
///
/// Every added point but the start is tested against the frame lines x = 1, x = W - 2, y = 1,
/// y = H - 2 (so the closing return to a start pixel on row 1 rejects the kernel). The length is taken
/// over the box diagonal (|dx| + 1)^2 + (|dy| + 1)^2: D is the largest one between two points, and the
/// chord (A, B) is the pair that comparing each new point with all earlier ones, from the latest down,
/// keeping a pair only when strictly farther, would give (B the first point reaching D, A the latest
/// earlier point at D from it). A contour with a box diagonal above maxSize^2 is rejected (computed in
/// 64 bits, so maxSize up to 1 000 000 is exact). Adding is O(1); the chord is found once, when first
/// asked for, without comparing all pairs.
class KernelContour {
public:
    /// A contour in a map of width x height cells, rejected when longer than maxSize.
    KernelContour(int width, int height, int64_t maxSize);

    /// Starts a new contour at p (never tested against the frame).
    void start(Point p);
    /// Appends p, testing it against the frame unless the contour is already rejected.
    void addPoint(Point p);
    /// Replaces the contour by a traced list: start(points[0]) and addPoint for the rest.
    void assign(const std::vector<Point>& points);

    /// The points in tracing order, start first.
    const std::vector<Point>& points() const { return m_points; }
    /// The number of points (the closing return to the start included).
    std::size_t count() const { return m_points.size(); }

    /// True when a point lies on the frame or two points are farther apart than maxSize.
    bool rejected() const;
    /// D, the largest box diagonal squared; 0 for a single point.
    int64_t squaredLength() const { return chord().d; }
    /// round(sqrt(D)), halves to even.
    int64_t length() const;
    /// Not rejected and minSize <= length <= maxSize.
    bool valid(int64_t minSize) const;
    /// Indexes of A (the older end) and B of the chord; both 0 for a single point.
    std::size_t chordFrom() const { return chord().a; }
    std::size_t chordTo() const { return chord().b; }

    /// The width across the chord: for a point M, h^2 = dA^2 - t^2 with t = (dA^2 + D - dB^2) / (2 sqrt(D))
    /// and dA^2, dB^2 the box diagonals to A and B; H1 is the largest h^2 over the points 0 .. a, H2 over
    /// a .. b, H3 over b .. count - 1 (each at least 0); the width is round(sqrt(max(H1, H3)) + sqrt(H2)).
    /// 0 for a single point, whose chord has no length.
    int64_t width() const;
    /// Steps plus changes between horizontal and vertical stepping (stepsAndTurns).
    int64_t perimeter() const;

private:
    const BoxChord& chord() const;

    int m_width;
    int m_height;
    int64_t m_maxSize;
    std::vector<Point> m_points;
    bool m_onFrame = false;
    mutable bool m_chordKnown = false;
    mutable BoxChord m_chord;
    mutable BoxChordFinder m_finder;
};

/// The perimeter of a contour by steps and turns: over the steps from point i to point i + 1, with a
/// state s = 0 at the start, a step with equal x while s = 1 sets s = 0 and counts 1, a step with equal
/// y while s = 0 sets s = 1 and counts 1, and every step counts 1. So the first horizontal step counts
/// as a turn and diagonal steps change nothing.
int64_t stepsAndTurns(const std::vector<Point>& points);

/// A particle's row as the groats analysis and the colour batches measure it, across its chord at the
/// largest box diagonal (BoxChordFinder::firstPair over the contour): length round(sqrt(d)), width
/// boxChordWidth across the chord, area fillCount + N - 1, perimeter stepsAndTurns; number as given, no
/// light area and no label. The contour has N >= 2 points, the last repeating the first.
ParticleMeasure boxChordMeasure(
    const std::vector<Point>& contour, int64_t fillCount, const BoxChord& chord, int64_t number);

} // namespace sift
