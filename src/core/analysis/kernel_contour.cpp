/*
 * Holds one traced kernel contour and derives its keep and measure decisions from it. Points come
 * in through start, addPoint or assign; these keep an on-frame flag and mark the cached chord as
 * stale. chord() asks BoxChordFinder::growingPair for the chord only when the cache is stale, and
 * rejected, length, valid and width all read that one cached chord. stepsAndTurns and
 * boxChordMeasure are free functions; boxChordMeasure measures a contour across a chord the caller
 * has already found.
 */
#include "analysis/kernel_contour.h"

#include <algorithm>
#include <cmath>

namespace sift {

KernelContour::KernelContour(int width, int height, int64_t maxSize)
    : m_width(width)
    , m_height(height)
    , m_maxSize(maxSize)
{
}

void KernelContour::start(Point p)
{
    m_points.clear();
    m_points.push_back(p);
    m_onFrame = false;
    m_chordKnown = false;
}

void KernelContour::addPoint(Point p)
{
    m_points.push_back(p);
    m_chordKnown = false;
    // Once any point lies on a frame line the flag stays set until start or assign resets it.
    if (p.x == 1 || p.x == m_width - 2 || p.y == 1 || p.y == m_height - 2)
        m_onFrame = true;
}

void KernelContour::assign(const std::vector<Point>& points)
{
    m_points = points;
    m_chordKnown = false;
    m_onFrame = false;
    const int right = m_width - 2;
    const int bottom = m_height - 2;
    // The loop starts at index 1, so the start point is never tested, as in start().
    for (std::size_t i = 1; i < points.size(); ++i)
        m_onFrame |= points[i].x == 1 || points[i].x == right || points[i].y == 1 || points[i].y == bottom;
}

const BoxChord& KernelContour::chord() const
{
    // Computed on first use after a change and cached; addPoint and assign clear m_chordKnown, so
    // every read after a change computes it again.
    if (!m_chordKnown) {
        m_chord = m_finder.growingPair(m_points.data(), m_points.size());
        m_chordKnown = true;
    }
    return m_chord;
}

bool KernelContour::rejected() const
{
    // Once a point on the frame is added, later points are no longer compared, but the contour is
    // rejected either way; without one, every pair is compared, so the test is on the largest.
    return m_onFrame || chord().d > m_maxSize * m_maxSize;
}

int64_t KernelContour::length() const
{
    // nearbyint rounds under the current rounding mode, to nearest even by default. Example: D =
    // 50 gives sqrt 7.07, so the length is 7.
    return int64_t(std::nearbyint(std::sqrt(double(chord().d))));
}

bool KernelContour::valid(int64_t minSize) const
{
    if (rejected())
        return false;
    const int64_t l = length();
    return minSize <= l && l <= m_maxSize;
}

int64_t KernelContour::width() const
{
    const BoxChord& c = chord();
    // A zero chord would make twiceLength 0 in the division below.
    if (c.d == 0)
        return 0;
    const Point pa = m_points[c.a];
    const Point pb = m_points[c.b];
    const double twiceLength = 2.0 * std::sqrt(double(c.d));
    auto largest = [&](std::size_t from, std::size_t to) {
        double best = 0.0;
        for (std::size_t i = from; i <= to; ++i) {
            const int64_t dA2 = boxDiagonalSquared(pa, m_points[i]);
            const int64_t dB2 = boxDiagonalSquared(pb, m_points[i]);
            // t is where M projects onto the chord, measured from A, by the law of cosines with
            // box diagonals; dA^2 - t^2 is then M's squared distance from the chord's line, and
            // best starting at 0 keeps negative values out.
            const double t = double(dA2 + c.d - dB2) / twiceLength;
            best = std::max(best, double(dA2) - t * t);
        }
        return best;
    };
    // A and B split the contour into the arc a .. b and the arc through the start (0 .. a and b ..
    // end); the width adds the largest offset found on each side.
    const double h1 = largest(0, c.a);
    const double h2 = largest(c.a, c.b);
    const double h3 = largest(c.b, m_points.size() - 1);
    return int64_t(std::nearbyint(std::sqrt(std::max(h1, h3)) + std::sqrt(h2)));
}

int64_t KernelContour::perimeter() const
{
    return stepsAndTurns(m_points);
}

int64_t stepsAndTurns(const std::vector<Point>& points)
{
    int64_t perimeter = 0;
    bool horizontal = false; // s = 1
    // Example: (0,0) (1,0) (2,0) (2,1). The first horizontal step counts 2, the next one counts 1,
    // and the vertical step counts 2 because it is a turn, for 5 in all.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (points[i].x == points[i + 1].x && horizontal) {
            horizontal = false;
            ++perimeter;
        } else if (points[i].y == points[i + 1].y && !horizontal) {
            horizontal = true;
            ++perimeter;
        }
        ++perimeter;
    }
    return perimeter;
}

ParticleMeasure boxChordMeasure(
    const std::vector<Point>& contour, int64_t fillCount, const BoxChord& chord, int64_t number)
{
    const std::size_t n = contour.size();
    ParticleMeasure r;
    r.number = number;
    r.length = int64_t(std::nearbyint(std::sqrt(double(chord.d))));
    r.width = boxChordWidth(contour, chord);
    // The last point repeats the first, so the contour adds N - 1 distinct cells to the filled
    // ones.
    r.area = fillCount + int64_t(n) - 1;
    r.perimeter = stepsAndTurns(contour);
    return r;
}

} // namespace sift
