/*
 * Tests the separation of touching particles in a cell mask. Each step (squared distance
 * transform, reconstruction by dilation, regional maxima, markers, watershed) is compared with a
 * slow literal form on random masks. separationCuts is then checked on drawn shapes by counting
 * 8-connected particles once the cut cells are removed. Finally, separateTouching is run on 1-bit
 * and 24-bit pictures for both particle polarities, and drawCuts must give the cut cells a palette
 * entry of their own. Masks are row-major, and every cell index is y * width + x.
 */
#include "analysis/particle_separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace sift;

namespace {

// Cell coordinates reach the predicate as doubles, so shapes can use fractional centres such as
// 20.5.
ParticleMask maskWhere(int w, int h, const std::function<bool(double, double)>& inside)
{
    ParticleMask m { w, h, std::vector<uint8_t>(std::size_t(w) * std::size_t(h), 0) };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.cells[std::size_t(y) * std::size_t(w) + std::size_t(x)] = inside(x, y) ? 1 : 0;
    return m;
}

// Random masks: smoothed noise thresholded, so that they hold blobs, necks, holes and single cells.
ParticleMask randomMask(std::mt19937& rng)
{
    // Sizes from 1 to 40 include single-row and single-column masks.
    const int w = std::uniform_int_distribution<int>(1, 40)(rng), h = std::uniform_int_distribution<int>(1, 40)(rng);
    std::vector<double> noise(std::size_t(w) * std::size_t(h));
    std::uniform_real_distribution<double> unit(0, 1);
    for (double& v : noise)
        v = unit(rng);
    // Radius 0 keeps the raw noise. A larger radius averages a box clipped at the edges, giving
    // smoother blobs. The count is never zero because the centre cell is always inside.
    const int radius = std::uniform_int_distribution<int>(0, 3)(rng);
    // The threshold lies in [0.3, 0.7), so masks range from sparse to mostly filled.
    const double level = 0.3 + 0.4 * unit(rng);
    return maskWhere(w, h, [&](double fx, double fy) {
        const int x = int(fx), y = int(fy);
        double sum = 0;
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h) {
                    sum += noise[std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx)];
                    ++count;
                }
        return sum / count > level;
    });
}

// Literal: the least squared distance to a background cell, the ring of cells round the mask included.
std::vector<uint32_t> slowSquaredDistance(const ParticleMask& m)
{
    // Background cells keep distance 0.
    std::vector<uint32_t> out(m.cells.size(), 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            if (!m.at(x, y))
                continue;
            uint32_t best = UINT32_MAX;
            // The scan runs from -1 to the width and height, so the ring just outside the mask
            // counts as background. A foreground cell at (0, 0) therefore gets at most 1, from
            // (-1, 0), and a mask full of cells still gets finite values.
            for (int by = -1; by <= m.height; ++by)
                for (int bx = -1; bx <= m.width; ++bx) {
                    const bool outside = bx < 0 || by < 0 || bx >= m.width || by >= m.height;
                    if (outside || !m.at(bx, by))
                        best = std::min(best, uint32_t((bx - x) * (bx - x) + (by - y) * (by - y)));
                }
            out[std::size_t(y) * std::size_t(m.width) + std::size_t(x)] = best;
        }
    return out;
}

// Calls f with the index of each foreground 8-neighbour inside the mask; the centre cell is
// skipped.
template <typename F> void neighbours(const ParticleMask& m, int x, int y, F&& f)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx || dy) && nx >= 0 && ny >= 0 && nx < m.width && ny < m.height && m.at(nx, ny))
                f(std::size_t(ny) * std::size_t(m.width) + std::size_t(nx));
        }
}

// Literal: r = min(dilation of r over the mask, limit) until nothing changes.
std::vector<double> slowReconstruct(
    const std::vector<double>& marker, const std::vector<double>& limit, const ParticleMask& m)
{
    // Background cells keep their limit values. Foreground cells start at min(marker, limit), so r
    // never exceeds the limit.
    std::vector<double> r(limit);
    for (std::size_t i = 0; i < r.size(); ++i)
        if (m.cells[i])
            r[i] = std::min(marker[i], limit[i]);
    for (bool changed = true; changed;) {
        changed = false;
        // Each round reads only the previous round's r, so the result does not depend on scan
        // order. Since next[p] >= r[p], values only rise, and the loop ends when one round changes
        // nothing.
        std::vector<double> next(r);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const std::size_t p = std::size_t(y) * std::size_t(m.width) + std::size_t(x);
                if (!m.cells[p])
                    continue;
                double v = r[p];
                neighbours(m, x, y, [&](std::size_t q) { v = std::max(v, r[q]); });
                next[p] = std::min(v, limit[p]);
                changed = changed || next[p] != r[p];
            }
        r.swap(next);
    }
    return r;
}

// Literal: a cell is no maximum when a neighbour is higher, or an equal neighbour is no maximum.
std::vector<uint8_t> slowRegionalMaxima(const std::vector<double>& v, const ParticleMask& m)
{
    // no marks cells known not to be maxima. Marks are written in place, so they spread across
    // plateaus round by round. In the row 3, 2, 2, the middle 2 is marked for its higher
    // neighbour, then the last 2 for its marked equal neighbour, leaving only the 3.
    std::vector<uint8_t> no(m.cells.size(), 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const std::size_t p = std::size_t(y) * std::size_t(m.width) + std::size_t(x);
                if (!m.cells[p] || no[p])
                    continue;
                neighbours(m, x, y, [&](std::size_t q) {
                    if (v[q] > v[p] || (v[q] == v[p] && no[q])) {
                        no[p] = 1;
                        changed = true;
                    }
                });
            }
    }
    std::vector<uint8_t> out(m.cells.size(), 0);
    for (std::size_t p = 0; p < out.size(); ++p)
        out[p] = m.cells[p] && !no[p];
    return out;
}

// Literal: the flooding rounds of watershed(), each level from the top, scanning the whole mask per round.
std::vector<uint32_t> slowWatershed(
    const std::vector<uint32_t>& sq, const std::vector<uint8_t>& markers, const ParticleMask& m)
{
    // Label 0 means unlabelled. Each 8-connected group of marker cells gets one label, numbered
    // from 1 in the scan order of its first cell.
    std::vector<uint32_t> label(m.cells.size(), 0);
    uint32_t groups = 0;
    for (std::size_t s = 0; s < label.size(); ++s) {
        if (!markers[s] || !m.cells[s] || label[s])
            continue;
        label[s] = ++groups;
        for (bool grew = true; grew;) { // grow the group one ring at a time
            grew = false;
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x) {
                    const std::size_t p = std::size_t(y) * std::size_t(m.width) + std::size_t(x);
                    if (label[p] != groups)
                        continue;
                    neighbours(m, x, y, [&](std::size_t q) {
                        if (markers[q] && !label[q]) {
                            label[q] = groups;
                            grew = true;
                        }
                    });
                }
        }
    }
    // These are the distinct squared distances of the mask cells, highest first.
    std::vector<uint32_t> levels;
    for (std::size_t p = 0; p < sq.size(); ++p)
        if (m.cells[p])
            levels.push_back(sq[p]);
    std::sort(levels.rbegin(), levels.rend());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    for (const uint32_t level : levels)
        for (bool changed = true; changed;) {
            changed = false;
            std::vector<uint32_t> next(label);
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x) {
                    const std::size_t p = std::size_t(y) * std::size_t(m.width) + std::size_t(x);
                    // At each level, unlabelled cells with sq >= level and a labelled neighbour
                    // take the smallest neighbouring label, so neighbours 2 and 3 give 2. Writes
                    // go to next, keeping a round independent of scan order. A level repeats until
                    // nothing changes, and cells connected to no marker stay 0.
                    if (!m.cells[p] || label[p] || sq[p] < level)
                        continue;
                    uint32_t least = 0;
                    neighbours(m, x, y, [&](std::size_t q) {
                        if (label[q] && (!least || label[q] < least))
                            least = label[q];
                    });
                    if (least) {
                        next[p] = least;
                        changed = true;
                    }
                }
            label.swap(next);
        }
    return label;
}

// 8-connected particles of the mask with the cuts taken out.
int particlesAfterCuts(ParticleMask m, const std::vector<uint32_t>& cuts)
{
    // The mask is taken by value, so the caller's mask keeps the cut cells.
    for (const uint32_t c : cuts)
        m.cells[c] = 0;
    std::vector<uint8_t> seen(m.cells.size(), 0);
    int count = 0;
    std::vector<std::size_t> stack;
    for (std::size_t s = 0; s < m.cells.size(); ++s) {
        if (!m.cells[s] || seen[s])
            continue;
        ++count;
        seen[s] = 1;
        // The fill is depth-first with an explicit stack. Cells are marked when pushed, so none is
        // pushed twice.
        stack.assign(1, s);
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            neighbours(m, int(p % std::size_t(m.width)), int(p / std::size_t(m.width)), [&](std::size_t q) {
                if (!seen[q]) {
                    seen[q] = 1;
                    stack.push_back(q);
                }
            });
        }
    }
    return count;
}

} // namespace

TEST(ParticleSeparation, EachStepMatchesItsLiteralForm)
{
    // The fixed seed makes each trial number repeatable in failure messages.
    std::mt19937 rng(2026);
    for (int trial = 0; trial < 300; ++trial) {
        const ParticleMask m = randomMask(rng);
        const std::vector<uint32_t> sq = squaredDistanceTransform(m);
        ASSERT_EQ(sq, slowSquaredDistance(m)) << "trial " << trial;

        std::vector<double> d(sq.size()), marker(sq.size());
        // marker = d - h with h in [0, 2), so reconstruction keeps only peaks that rise more than
        // h above their surroundings.
        const double h = std::uniform_real_distribution<double>(0, 2)(rng);
        for (std::size_t i = 0; i < sq.size(); ++i) {
            d[i] = std::sqrt(double(sq[i]));
            marker[i] = d[i] - h;
        }
        const std::vector<double> rec = reconstructByDilation(marker, d, m);
        // The double vectors are compared exactly, with no tolerance.
        ASSERT_EQ(rec, slowReconstruct(marker, d, m)) << "trial " << trial;
        ASSERT_EQ(regionalMaxima(rec, m), slowRegionalMaxima(rec, m)) << "trial " << trial;
        ASSERT_EQ(regionalMaxima(d, m), slowRegionalMaxima(d, m)) << "trial " << trial;

        // The markers must equal the regional maxima of the reconstruction traced above for the
        // same sq, mask and h.
        const std::vector<uint8_t> markers = separationMarkers(sq, m, h);
        ASSERT_EQ(markers, regionalMaxima(rec, m));
        ASSERT_EQ(watershed(sq, markers, m), slowWatershed(sq, markers, m)) << "trial " << trial;
        // Markers on any random cells too, not only on maxima.
        std::vector<uint8_t> scattered(m.cells.size());
        for (uint8_t& c : scattered)
            c = std::uniform_int_distribution<int>(0, 30)(rng) == 0;
        ASSERT_EQ(watershed(sq, scattered, m), slowWatershed(sq, scattered, m)) << "trial " << trial;
    }
}

TEST(ParticleSeparation, CutsNecksButNotSingleParticles)
{
    // The predicate is true for points strictly inside the circle.
    auto disc = [](double cx, double cy, double r) {
        return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
    };
    // Centres 20 px apart, radius just over 10: the column between them holds two pixels.
    const auto twoDiscs = disc(20, 20.5, 10.02), otherDisc = disc(40, 20.5, 10.02);
    struct Case {
        const char* name;
        std::function<bool(double, double)> inside;
        int particles;
    } cases[] = {
        { "two discs by a 2-px neck", [&](double x, double y) { return twoDiscs(x, y) || otherDisc(x, y); }, 2 },
        { "dumbbell",
            [&](double x, double y) {
                // The bar joins the two radius-9 discs over the rows where |y - 20| < 2.5, that is
                // rows 18 to 22.
                return disc(15, 20, 9)(x, y) || disc(47, 20, 9)(x, y) || (x > 15 && x < 47 && std::abs(y - 20) < 2.5);
            },
            2 },
        { "ring", [&](double x, double y) { return disc(30, 30, 16)(x, y) && !disc(30, 30, 9)(x, y); }, 1 },
        { "crescent", [&](double x, double y) { return disc(30, 30, 16)(x, y) && !disc(37, 30, 13)(x, y); }, 1 },
        { "L-shaped particle",
            [](double x, double y) { return x >= 5 && y >= 5 && y < 45 && (x < 15 || (y >= 35 && x < 40)); }, 1 },
        { "ellipse", [](double x, double y) { return std::pow((x - 30) / 22, 2) + std::pow((y - 30) / 9, 2) < 1; }, 1 },
        { "three discs in a row",
            [&](double x, double y) { return disc(12, 12, 7)(x, y) || disc(25, 12, 7)(x, y) || disc(38, 12, 7)(x, y); },
            3 },
    };
    for (const Case& c : cases) {
        // Each shape is drawn on a 64 by 64 mask.
        const ParticleMask m = maskWhere(64, 64, c.inside);
        ASSERT_EQ(particlesAfterCuts(m, {}), 1) << c.name; // each shape is one 8-connected blob
        const std::vector<uint32_t> cuts = separationCuts(m);
        EXPECT_EQ(particlesAfterCuts(m, cuts), c.particles) << c.name;
        EXPECT_TRUE(std::is_sorted(cuts.begin(), cuts.end()));
        // A cut is a line across the neck, not a bite out of a particle.
        EXPECT_LT(cuts.size(), 30u) << c.name;
    }
}

// Two discs joined by a neck, drawn as each analysis sees particles: cut to the background the analysis
// reads, so that its own mask of the picture falls in two; the cuts drawn on an 8-bit picture get a
// palette entry of their own.
TEST(ParticleSeparation, PicturesAreCutToTheirBackground)
{
    // These are the same two discs and two-pixel neck as in the first case of the previous test,
    // on a 64 by 40 picture.
    auto inside = [](int x, int y) {
        const double r2 = 10.02 * 10.02, dy = y - 20.5;
        return (x - 20) * (x - 20) + dy * dy < r2 || (x - 40) * (x - 40) + dy * dy < r2;
    };
    for (const bool black : { true, false }) {
        Picture bits(64, 40, PixelFormat::Bit1);
        Picture colour(64, 40, PixelFormat::Bit24);
        // When black is true, the particles are light on a dark ground and the set bits mark the
        // particles. Otherwise the particles are dark on a light ground and the set bits mark the
        // ground.
        colour.fillColour(black ? makeColour(30, 30, 30) : makeColour(230, 230, 230));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool set = inside(x, y) == black;
                // 1-bit rows pack eight pixels per byte, highest bit first. Pixel x = 10, for
                // example, is byte 1 with mask 0x20.
                if (set)
                    bits.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
                if (inside(x, y)) {
                    const PixelBytes cream
                        = colourToPixelBytes(black ? makeColour(220, 210, 180) : makeColour(60, 50, 40));
                    std::copy(cream.begin(), cream.end(), colour.row(y) + x * 3);
                }
            }
        EXPECT_EQ(particlesAfterCuts(maskOfBit1(bits, black), {}), 1) << black;
        // separateTouching writes the cuts into bits itself, which is why the same mask now falls
        // into two particles.
        const std::vector<uint32_t> bitCuts = separateTouching(bits, black);
        ASSERT_FALSE(bitCuts.empty());
        EXPECT_EQ(particlesAfterCuts(maskOfBit1(bits, black), {}), 2) << black;
        // The 24-bit picture must yield the same cut cells as the 1-bit one.
        const std::vector<uint32_t> colourCuts = separateTouching(colour, black, 100);
        EXPECT_EQ(colourCuts, bitCuts);
        // A cut index becomes coordinates through the width of 64. The cut cell takes the ground
        // colour of its polarity.
        EXPECT_EQ(colour.colourAt(int(colourCuts[0] % 64), int(colourCuts[0] / 64)),
            black ? makeColour(0, 0, 0) : makeColour(255, 255, 255));

        // The picture starts with two palette entries. drawCuts must add kCutColour as a third
        // entry and paint the cut cells with it.
        Picture drawn(64, 40, PixelFormat::Bit8);
        drawn.setPalette({ makeColour(255, 255, 255), makeColour(0, 0, 0) });
        drawCuts(drawn, bitCuts);
        ASSERT_EQ(drawn.palette().size(), 3u);
        EXPECT_EQ(drawn.colourAt(int(bitCuts[0] % 64), int(bitCuts[0] / 64)), kCutColour);
    }
}
