// Research aids for the maximum Feret length of small particles (not benchmarks of speed): shapes
// rendered and traced as the accuracy test in tests/core/analysis/shape_measures_test.cpp does.
//
//   bench_feret_research oracle [SEEDS]       the best any estimator from the pixels could do (20 seeds)
//   bench_feret_research dump FILE SEEDS      one line per rendered shape, for seeds such as 1,2,3

#include "analysis/length_chord.h"
#include "analysis/shape_measures.h"
#include "rendered_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

using namespace sift;
using namespace sift::test;

namespace {

// The pixel set of a traced particle as a key: its contour moved to its bounding box's origin (the tracer
// starts every contour at the same place of a pixel set, so equal sets give equal keys).
using PixelSetKey = std::vector<std::pair<int, int>>;

PixelSetKey pixelSetKey(const std::vector<Point>& contour)
{
    int x0 = contour[0].x, y0 = contour[0].y;
    for (const Point& p : contour) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
    }
    PixelSetKey key;
    for (const Point& p : contour)
        key.push_back({ p.x - x0, p.y - y0 });
    return key;
}

// The value e minimising the sum of |e / L - 1| over lengths L: their median weighted by 1 / L.
double bestRelativeGuess(std::vector<double> lengths)
{
    std::sort(lengths.begin(), lengths.end());
    double total = 0;
    for (const double l : lengths)
        total += 1 / l;
    double below = 0;
    for (const double l : lengths) {
        below += 1 / l;
        if (below >= total / 2)
            return l;
    }
    return lengths.back();
}

// The q-quantile of a mixture: each list of values with its weight, shared evenly among its values.
double mixedQuantile(const std::vector<std::pair<const std::vector<double>*, double>>& parts, double q)
{
    std::vector<std::pair<double, double>> all;
    double total = 0;
    for (const auto& [values, weight] : parts) {
        for (const double v : *values)
            all.push_back({ v, weight / double(values->size()) });
        total += weight;
    }
    std::sort(all.begin(), all.end());
    double sum = 0;
    for (const auto& [v, w] : all)
        if ((sum += w) >= q * total)
            return v;
    return all.back().first;
}

// How well any estimator that sees only the pixels could do on small particles: shapes of 3 to 10 px
// rendered as the accuracy test renders them, grouped by their exact pixel set, each group given the one
// length that fits its shapes best. A shape alone in its group fits itself exactly, so the figures are
// taken in two ways: over the shapes of groups of at least 5 (in-sample, a bound from below), and with
// the lengths chosen on half the seeds and scored on the other half (the shapes whose set appears in
// the first half). It prints the bound.
void feretOracle(uint32_t kSeeds)
{
    const double bands[] = { 3, 5, 7, 10 };
    for (const double minAspect : { 0.3, 0.5 }) {
        std::map<PixelSetKey, std::vector<double>> groups[2];
        struct Seen {
            PixelSetKey key;
            double length;
            int half;
        };
        std::vector<Seen> seen;
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            std::mt19937 rng(seed);
            for (RenderedShape& r : renderAndTrace(rng, 100, 100, 24, 3, 10, minAspect)) {
                const int half = int(seed % 2);
                seen.push_back({ pixelSetKey(r.particle.contour), r.shape.feretMax, half });
                groups[half][seen.back().key].push_back(r.shape.feretMax);
            }
        }
        std::map<PixelSetKey, std::vector<double>> all = groups[0];
        for (const auto& [key, lengths] : groups[1])
            all[key].insert(all[key].end(), lengths.begin(), lengths.end());
        std::map<PixelSetKey, double> guessAll, guessHalf[2];
        for (const auto& [key, lengths] : all)
            guessAll[key] = bestRelativeGuess(lengths);
        for (int h = 0; h < 2; ++h)
            for (const auto& [key, lengths] : groups[h])
                if (lengths.size() >= 3)
                    guessHalf[h][key] = bestRelativeGuess(lengths);
        std::vector<double> inSample[3], crossed[3];
        std::size_t covered = 0, crossCovered = 0, inBand[3] = {};
        for (const Seen& s : seen) {
            const std::size_t b = s.length < bands[1] ? 0 : s.length < bands[2] ? 1 : 2;
            ++inBand[b];
            if (all[s.key].size() >= 5) {
                const double e = std::abs(guessAll[s.key] / s.length - 1);
                inSample[b].push_back(e);
                ++covered;
            }
            const auto other = guessHalf[1 - s.half].find(s.key);
            if (other != guessHalf[1 - s.half].end()) {
                const double e = std::abs(other->second / s.length - 1);
                crossed[b].push_back(e);
                ++crossCovered;
            }
        }
        std::printf("aspect %.1f..1: %zu shapes of 3..10 px, %zu pixel sets; in-sample over groups of 5 or more "
                    "(%.0f %% of shapes), chosen on other seeds (%.0f %%)\n",
            minAspect, seen.size(), all.size(), 100.0 * double(covered) / double(seen.size()),
            100.0 * double(crossCovered) / double(seen.size()));
        for (std::size_t b = 0; b < 3; ++b)
            std::printf("  %2.0f..%2.0f px, %zu shapes: in-sample (%zu) median %.2f %% p95 %.2f %%; other seeds (%zu) "
                        "median %.2f %% p95 %.2f %%\n",
                bands[b], bands[b + 1], inBand[b], inSample[b].size(), 100 * quantile(inSample[b], .5),
                100 * quantile(inSample[b], .95), crossed[b].size(), 100 * quantile(crossed[b], .5),
                100 * quantile(crossed[b], .95));

        // Today's errors over 10 to 80 px, and the mixture over 3 to 80 px: log-uniform lengths put
        // ln(upper / lower) / ln(80 / 3) of the shapes in each band.
        ShapeMeasurer measurer;
        std::vector<double> large;
        for (uint32_t seed = 101; seed <= 103; ++seed) {
            std::mt19937 rng(seed);
            for (const RenderedShape& r : renderAndTrace(rng, 40, 40, 100, 10, 80, minAspect))
                large.push_back(std::abs(measurer.measure(r.particle.contour).feretMax / r.shape.feretMax - 1));
        }
        for (auto* errors : { &inSample, &crossed }) {
            std::vector<std::pair<const std::vector<double>*, double>> parts = { { &large, std::log(8.0) } };
            for (std::size_t b = 0; b < 3; ++b)
                parts.push_back({ &(*errors)[b], std::log(bands[b + 1] / bands[b]) });
            std::printf("  3..80 px with today's errors over 10 px (%zu shapes), %s: median %.2f %% p95 %.2f %%\n",
                large.size(), errors == &inSample ? "in-sample" : "other seeds", 100 * mixedQuantile(parts, .5),
                100 * mixedQuantile(parts, .95));
        }
    }
}

// Exploration aid: writes one line per rendered shape (true measures, pixel moments, centre hull) to
// a file, for a comma-separated list of seeds.
bool dumpRenderedShapes(const char* path, const char* seeds)
{
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::perror(path);
        return false;
    }
    std::vector<Point> hull;
    LengthChordFinder finder;
    ShapeMeasurer measurer;
    for (const char* s = seeds; *s;) {
        char* end = nullptr;
        const unsigned long seed = std::strtoul(s, &end, 10);
        s = *end ? end + 1 : end;
        for (const double minAspect : { 0.3, 0.5 }) {
            std::mt19937 rng { uint32_t(seed) };
            for (int picture = 0; picture < 3; ++picture)
                for (const RenderedShape& r : renderAndTrace(rng, 40, 40, 100, 3, 80, minAspect)) {
                    const auto& c = r.particle.contour;
                    std::map<int, std::pair<int, int>> rows;
                    for (const Point& p : c) {
                        auto [it, fresh] = rows.try_emplace(p.y, p.x, p.x);
                        it->second.first = std::min(it->second.first, p.x);
                        it->second.second = std::max(it->second.second, p.x);
                    }
                    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
                    for (const auto& [y, ends] : rows)
                        for (int x = ends.first; x <= ends.second; ++x) {
                            n += 1;
                            sx += x;
                            sy += y;
                            sxx += double(x) * x;
                            syy += double(y) * y;
                            sxy += double(x) * y;
                        }
                    const ShapeMeasures m = measurer.measure(c);
                    std::size_t from = 0, to = 0;
                    if (c.size() > 1) {
                        finder.find(c.data(), c.size() - 1);
                        finder.hull(hull, from, to);
                    } else {
                        hull.assign(1, c[0]);
                    }
                    std::fprintf(out, "%lu %.1f %.6f %d %zu %.6f %.6f %.0f %.12g %.12g %.12g %.12g %.12g %.6f %zu %zu",
                        seed, minAspect, r.shape.feretMax, r.shape.ellipse ? 1 : 0, r.shape.vertices.size(),
                        r.shape.feretMin, r.shape.area, n, sx, sy, sxx, syy, sxy, m.feretMax, from, to);
                    for (const Point& p : hull)
                        std::fprintf(out, " %d %d", p.x, p.y);
                    std::fprintf(out, "\n");
                }
        }
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "oracle") == 0) {
        feretOracle(argc >= 3 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 20);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "dump") == 0)
        return dumpRenderedShapes(argv[2], argv[3]) ? 0 : 1;
    std::fprintf(stderr, "usage: %s oracle [SEEDS] | dump FILE SEEDS\n", argv[0]);
    return 2;
}
