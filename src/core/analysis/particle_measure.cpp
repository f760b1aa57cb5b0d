/*
 * Turns a traced contour into one results row. The finder's chord over the contour gives the
 * length, and chordWidth gives the width across that chord. The point count gives the perimeter
 * and, added to the fill count, the area. labelPositions splits the rows' label points into two
 * coordinate arrays.
 */
#include "analysis/particle_measure.h"

#include <cmath>

namespace sift {

int64_t chordWidth(const std::vector<Point>& contour, const Chord& chord)
{
    const std::size_t n = contour.size();
    if (n < 2 || chord.d <= 0)
        return 0;
    const Point pa = contour[chord.a];
    const Point pb = contour[chord.b];
    // Example: A (0, 0), B (4, 0), d 16, M (2, 3): dA^2 = dB^2 = 13, t = (13 + 16 - 13) / 8 = 2,
    // h^2 = 13 - 4 = 9, a height of 3.
    const double twiceLength = 2.0 * std::sqrt(double(chord.d));
    auto h2 = [&](std::size_t i) {
        const int64_t dA2 = squaredDistance(pa, contour[i]);
        const int64_t dB2 = squaredDistance(pb, contour[i]);
        const double t = double(dA2 + chord.d - dB2) / twiceLength;
        return double(dA2) - t * t;
    };
    // Index ranges with signed ends so that empty sides (b - 2 < a + 1, a - 2 < 0) fall out.
    auto largest = [&](int64_t from, int64_t to, double start) {
        double best = start;
        for (int64_t i = from; i <= to; ++i) {
            const double h = h2(std::size_t(i));
            if (h > best)
                best = h;
        }
        return best;
    };
    const int64_t a = int64_t(chord.a);
    const int64_t b = int64_t(chord.b);
    const int64_t last = int64_t(n) - 2;
    // Each side starts at 0, so neither sqrt below sees a slightly negative h^2 left by rounding
    // for points on the chord line.
    const double side1 = largest(a + 1, b - 2, 0.0);
    const double side2 = largest(0, a - 2, largest(b, last, 0.0));
    return int64_t(std::nearbyint(std::sqrt(side1) + std::sqrt(side2)));
}

MeasuredParticle measureParticle(const std::vector<Point>& contour, int64_t fillCount, LengthChordFinder& finder)
{
    MeasuredParticle measured;
    ParticleMeasure& m = measured.measure;
    m.label = contour.front();
    const int64_t n = int64_t(contour.size());
    // The last point repeats P_0, so it is left out of the chord search.
    const Chord chord = finder.find(contour.data(), contour.size() - 1);
    measured.chordFrom = contour[chord.a];
    measured.chordTo = contour[chord.b];
    m.length = int64_t(std::nearbyint(std::sqrt(double(chord.d))));
    m.width = chordWidth(contour, chord);
    m.area = fillCount + n;
    m.perimeter = n;
    return measured;
}

LabelPositions labelPositions(const ParticleRows& rows)
{
    LabelPositions labels;
    labels.x.reserve(rows.size());
    labels.y.reserve(rows.size());
    for (const ParticleMeasure& m : rows) {
        labels.x.push_back(m.label.x);
        labels.y.push_back(m.label.y);
    }
    return labels;
}

} // namespace sift
