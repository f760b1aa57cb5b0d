/*
 * Finds the cells that split touching particles and paints them into the picture as background, or
 * as a marking colour. Particle cells are read row by row into runs and joined into 8-connected
 * blobs, and each blob big enough is copied into its own padded box. In the box, the squared
 * distance to background is computed and its h-maxima become markers. A watershed floods from the
 * markers by falling distance, and basins whose pass is no narrow neck are merged again. The cells
 * on the remaining borders come back as sorted picture indices y * W + x for applyCuts or
 * drawCuts.
 */
#include "analysis/particle_separation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numeric>

namespace sift {

namespace {

// Neighbour offsets in raster order: the first four (up-left, up, up-right, left) come before a
// cell in a raster scan and the last four after it; the reconstruction's two passes and the pass
// search split them at 4.
constexpr int kDx[8] = { -1, 0, 1, -1, 1, -1, 0, 1 };
constexpr int kDy[8] = { -1, -1, -1, 0, 0, 1, 1, 1 };

// Calls f(neighbour index) for the 8-neighbours of (x, y) inside the w x h grid.
template <typename F> void forNeighbours(int x, int y, int w, int h, F&& f)
{
    for (int k = 0; k < 8; ++k) {
        const int nx = x + kDx[k], ny = y + kDy[k];
        if (nx >= 0 && ny >= 0 && nx < w && ny < h)
            f(std::size_t(ny) * std::size_t(w) + std::size_t(nx));
    }
}

// One-dimensional squared distance d(q) = min over p of (q - p)^2 + f(p), by the lower envelope of the
// parabolas rooted at each p (Felzenszwalb and Huttenlocher). f of length n; v, z work space.
void lowerEnvelope(const int64_t* f, int64_t* d, int n, std::vector<int>& v, std::vector<double>& z)
{
    // v holds the roots of the parabolas on the envelope, and z[k] .. z[k + 1] is the range where
    // parabola v[k] is lowest; n must be at least 1.
    v.resize(std::size_t(n));
    z.resize(std::size_t(n) + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -INFINITY;
    z[1] = INFINITY;
    // Abscissa where the parabolas rooted at p and q cross; p < q always holds here, as v is
    // filled in increasing order, so the divisor is never 0.
    auto meet = [f](int64_t p, int64_t q) { return double((f[q] + q * q) - (f[p] + p * p)) / double(2 * (q - p)); };
    for (int q = 1; q < n; ++q) {
        double s = meet(v[std::size_t(k)], q);
        while (s <= z[std::size_t(k)]) // z[0] is -infinity, so this stops at k == 0
            s = meet(v[std::size_t(--k)], q);
        ++k;
        v[std::size_t(k)] = q;
        z[std::size_t(k)] = s;
        z[std::size_t(k) + 1] = INFINITY;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        // Both q and the boundaries only grow, so k only moves forward and this pass is linear in
        // n.
        while (z[std::size_t(k) + 1] < q)
            ++k;
        const int64_t p = v[std::size_t(k)];
        d[q] = (q - p) * (q - p) + f[p];
    }
}

} // namespace

std::vector<uint32_t> squaredDistanceTransform(const ParticleMask& mask)
{
    const int w = mask.width, h = mask.height;
    std::vector<uint32_t> out(std::size_t(w) * std::size_t(h));
    if (w == 0 || h == 0)
        return out;
    // Columns first, with a background cell beyond each end, then rows on those, again padded.
    std::vector<int64_t> column(std::size_t(w) * std::size_t(h));
    for (int x = 0; x < w; ++x) {
        int64_t run = 0; // distance to the background above (the cell above the picture is background)
        for (int y = 0; y < h; ++y) {
            run = mask.at(x, y) ? run + 1 : 0;
            column[std::size_t(y) * std::size_t(w) + std::size_t(x)] = run;
        }
        run = 0;
        for (int y = h; y-- > 0;) {
            int64_t& c = column[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            run = mask.at(x, y) ? run + 1 : 0;
            // Example: five object cells between background cells give 1, 2, 3, 4, 5 going down
            // and 5, 4, 3, 2, 1 going up, so 1, 2, 3, 2, 1 after the min; background cells stay 0.
            c = std::min(c, run);
        }
    }
    std::vector<int64_t> f(std::size_t(w) + 2), d(std::size_t(w) + 2);
    std::vector<int> v;
    std::vector<double> z;
    for (int y = 0; y < h; ++y) {
        // A cost of zero in both padding slots puts a background cell just left and right of every
        // row, so the picture's sides count as background.
        f[0] = f[std::size_t(w) + 1] = 0;
        for (int x = 0; x < w; ++x) {
            const int64_t c = column[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            f[std::size_t(x) + 1] = c * c;
        }
        // Row y's squared Euclidean distance is the least (dx)^2 + c^2 over the row's cells, c
        // being their vertical distances; every object cell ends at least 1 and every background
        // cell at 0.
        lowerEnvelope(f.data(), d.data(), w + 2, v, z);
        for (int x = 0; x < w; ++x)
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = uint32_t(d[std::size_t(x) + 1]);
    }
    return out;
}

std::vector<double> reconstructByDilation(
    const std::vector<double>& marker, const std::vector<double>& limit, const ParticleMask& mask)
{
    // Vincent's hybrid algorithm: a raster and an anti-raster pass, then a queue of the cells that can
    // still raise a neighbour.
    const int w = mask.width, h = mask.height;
    // Cells outside the mask keep their limit; in() checks the mask, so they are never read as
    // neighbours.
    std::vector<double> r(limit);
    for (std::size_t i = 0; i < r.size(); ++i)
        if (mask.cells[i])
            r[i] = std::min(marker[i], limit[i]);
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask.at(x, y); };
    auto idx = [w](int x, int y) { return std::size_t(y) * std::size_t(w) + std::size_t(x); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask.at(x, y))
                continue;
            // Raster pass: each mask cell takes the largest of itself and its already updated
            // earlier neighbours, never above its own limit.
            double m = r[idx(x, y)];
            for (int k = 0; k < 4; ++k) // the neighbours before it: up-left, up, up-right, left
                if (in(x + kDx[k], y + kDy[k]))
                    m = std::max(m, r[idx(x + kDx[k], y + kDy[k])]);
            r[idx(x, y)] = std::min(m, limit[idx(x, y)]);
        }
    std::deque<std::size_t> queue;
    for (int y = h; y-- > 0;)
        for (int x = w; x-- > 0;) {
            if (!mask.at(x, y))
                continue;
            double m = r[idx(x, y)];
            for (int k = 4; k < 8; ++k)
                if (in(x + kDx[k], y + kDy[k]))
                    m = std::max(m, r[idx(x + kDx[k], y + kDy[k])]);
            const double value = std::min(m, limit[idx(x, y)]);
            r[idx(x, y)] = value;
            // A cell is queued when some later neighbour is still below it and below that
            // neighbour's limit, so the queue starts with only cells that can still raise
            // something.
            for (int k = 4; k < 8; ++k) {
                const int nx = x + kDx[k], ny = y + kDy[k];
                if (in(nx, ny) && r[idx(nx, ny)] < value && r[idx(nx, ny)] < limit[idx(nx, ny)]) {
                    queue.push_back(idx(x, y));
                    break;
                }
            }
        }
    while (!queue.empty()) {
        const std::size_t p = queue.front();
        queue.pop_front();
        const int x = int(p % std::size_t(w)), y = int(p / std::size_t(w));
        forNeighbours(x, y, w, h, [&](std::size_t q) {
            // A cell already at its limit cannot rise, so it is neither changed nor queued; values
            // only increase, so the queue empties.
            if (mask.cells[q] && r[q] < r[p] && r[q] != limit[q]) {
                r[q] = std::min(r[p], limit[q]);
                queue.push_back(q);
            }
        });
    }
    // For mask cells, r is the marker's values spread along 8-connected mask paths, capped by
    // limit at each cell passed; other cells hold limit.
    return r;
}

std::vector<uint8_t> regionalMaxima(const std::vector<double>& values, const ParticleMask& mask)
{
    const int w = mask.width, h = mask.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<uint8_t> out(n, 0);
    std::vector<uint8_t> seen(n, 0);
    std::vector<std::size_t> plateau;
    for (std::size_t start = 0; start < n; ++start) {
        // Each plateau of equal value is flooded once, from its first cell in raster order; seen
        // keeps later starts from repeating it.
        if (!mask.cells[start] || seen[start])
            continue;
        const double value = values[start];
        bool maximum = true;
        plateau.assign(1, start);
        seen[start] = 1;
        for (std::size_t i = 0; i < plateau.size(); ++i) {
            const std::size_t p = plateau[i];
            forNeighbours(int(p % std::size_t(w)), int(p / std::size_t(w)), w, h, [&](std::size_t q) {
                if (!mask.cells[q])
                    return;
                // One higher mask neighbour anywhere around the plateau rules it out, but the
                // flood still finishes so that every plateau cell is marked seen; equality is
                // exact.
                if (values[q] > value)
                    maximum = false;
                else if (values[q] == value && !seen[q]) {
                    seen[q] = 1;
                    plateau.push_back(q);
                }
            });
        }
        if (maximum)
            for (const std::size_t p : plateau)
                out[p] = 1;
    }
    return out;
}

// With h = 0, lowered equals distance, the reconstruction returns it unchanged, and the markers
// are its plain regional maxima. With a larger h, each peak is lowered by h and is raised back
// only as far as higher ground reaches it. A peak no more than h above the pass to higher ground
// therefore joins that ground's plateau and gives no marker of its own.
std::vector<uint8_t> separationMarkers(const std::vector<uint32_t>& squared, const ParticleMask& mask, double h)
{
    std::vector<double> distance(squared.size()), lowered(squared.size());
    for (std::size_t i = 0; i < squared.size(); ++i) {
        distance[i] = std::sqrt(double(squared[i]));
        lowered[i] = distance[i] - h;
    }
    return regionalMaxima(reconstructByDilation(lowered, distance, mask), mask);
}

std::vector<uint32_t> watershed(
    const std::vector<uint32_t>& squared, const std::vector<uint8_t>& markers, const ParticleMask& mask)
{
    const int w = mask.width, h = mask.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<uint32_t> label(n, 0);
    auto at = [w](std::size_t p) { return std::pair<int, int>(int(p % std::size_t(w)), int(p / std::size_t(w))); };
    // The marker groups, numbered in raster order of their first cell.
    uint32_t groups = 0;
    std::vector<std::size_t> stack;
    for (std::size_t s = 0; s < n; ++s) {
        if (!markers[s] || !mask.cells[s] || label[s])
            continue;
        // A depth-first flood over 8-connected marker cells inside the mask; every cell of a group
        // gets the group's number.
        label[s] = ++groups;
        stack.assign(1, s);
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            const auto [x, y] = at(p);
            forNeighbours(x, y, w, h, [&](std::size_t q) {
                if (markers[q] && mask.cells[q] && !label[q]) {
                    label[q] = groups;
                    stack.push_back(q);
                }
            });
        }
    }
    // The unlabelled mask cells by level, highest first (a counting sort).
    uint32_t top = 0;
    // Only unlabelled mask cells take part; top is their highest squared distance and sizes the
    // counting arrays.
    for (std::size_t p = 0; p < n; ++p)
        if (mask.cells[p] && !label[p])
            top = std::max(top, squared[p]);
    std::vector<uint32_t> start;
    std::vector<std::size_t> byLevel;
    {
        std::vector<uint32_t> count(std::size_t(top) + 2, 0);
        for (std::size_t p = 0; p < n; ++p)
            if (mask.cells[p] && !label[p])
                ++count[squared[p]];
        start.assign(std::size_t(top) + 2, 0);
        // Highest level first: level v occupies [start[v], start[v] + count[v]).
        uint32_t at0 = 0;
        // Example: three cells at level 2 and four at level 1, top 2, give start[2] = 0, start[1]
        // = 3 and start[0] = 7; start[3] is then set to the total, 7. Level 2 lies in [0, 3) and
        // level 1 in [3, 7).
        for (uint32_t v = top + 1; v-- > 0;) {
            start[v] = at0;
            at0 += count[v];
        }
        start[std::size_t(top) + 1] = at0;
        byLevel.resize(at0);
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t p = 0; p < n; ++p)
            if (mask.cells[p] && !label[p])
                byLevel[fill[squared[p]]++] = p;
    }
    std::vector<uint32_t> stamp(n, 0); // the round a cell was last made a candidate in
    uint32_t round = 0;
    std::vector<std::size_t> candidates, next;
    std::vector<uint32_t> chosen;
    auto leastLabel = [&](std::size_t p) {
        uint32_t least = 0;
        const auto [x, y] = at(p);
        forNeighbours(x, y, w, h, [&](std::size_t q) {
            if (label[q] && (least == 0 || label[q] < least))
                least = label[q];
        });
        return least;
    };
    for (uint32_t v = top + 1; v-- > 0;) {
        const uint32_t first = start[v];
        // Lower levels follow higher ones in byLevel, so level v ends where level v - 1 starts;
        // level 0 ends at the total.
        const uint32_t last = v == 0 ? start[std::size_t(top) + 1] : start[v - 1];
        if (first == last)
            continue;
        candidates.clear();
        ++round;
        // A level's flood starts from its cells that already touch a label; its other cells wait
        // until the flood reaches them.
        for (uint32_t i = first; i < last; ++i) {
            const std::size_t p = byLevel[i];
            if (!label[p] && leastLabel(p)) {
                stamp[p] = round;
                candidates.push_back(p);
            }
        }
        while (!candidates.empty()) {
            chosen.resize(candidates.size());
            // All of a round's labels are chosen before any is written, so the result does not
            // depend on the candidates' order; where two basins meet, the smaller label wins.
            for (std::size_t i = 0; i < candidates.size(); ++i)
                chosen[i] = leastLabel(candidates[i]);
            for (std::size_t i = 0; i < candidates.size(); ++i)
                label[candidates[i]] = chosen[i];
            ++round;
            next.clear();
            for (const std::size_t p : candidates) {
                const auto [x, y] = at(p);
                forNeighbours(x, y, w, h, [&](std::size_t q) {
                    // The flood goes on through unlabelled cells at this level or higher, which
                    // picks up higher cells no earlier level reached; stamp keeps a cell from
                    // entering next twice in a round. Cells linked to no marker keep label 0.
                    if (mask.cells[q] && !label[q] && squared[q] >= v && stamp[q] != round) {
                        stamp[q] = round;
                        next.push_back(q);
                    }
                });
            }
            candidates.swap(next);
        }
    }
    return label;
}

namespace {

// The cuts of a mask holding one particle blob (or any mask: it is taken as a whole).
std::vector<uint32_t> blobCuts(const ParticleMask& mask, const SeparationParams& params)
{
    const int w = mask.width, h = mask.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    const std::vector<uint32_t> squared = squaredDistanceTransform(mask);
    const std::vector<uint8_t> markers = separationMarkers(squared, mask, params.heightTolerance);
    std::vector<uint32_t> label = watershed(squared, markers, mask);
    uint32_t regions = 0;
    for (const uint32_t l : label)
        regions = std::max(regions, l);
    if (regions < 2)
        return {};
    // Peaks (in squared distance) and the passes between neighbouring basins.
    std::vector<uint32_t> peak(std::size_t(regions) + 1, 0);
    // peak[l] is basin l's highest squared distance; slot 0 gathers background and unreached cells
    // and is never read as a basin.
    for (std::size_t p = 0; p < n; ++p)
        peak[label[p]] = std::max(peak[label[p]], squared[p]);
    struct Pass {
        uint32_t a, b, height;
    };
    std::vector<Pass> passes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t p = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (!label[p])
                continue;
            for (int k = 4; k < 8; ++k) { // each pair once: right, down-left, down, down-right
                const int nx = x + kDx[k], ny = y + kDy[k];
                if (nx < 0 || nx >= w || ny >= h)
                    continue;
                const std::size_t q = std::size_t(ny) * std::size_t(w) + std::size_t(nx);
                // A pass's height is the lower squared distance of two touching cells in different
                // basins.
                if (label[q] && label[q] != label[p])
                    passes.push_back({ std::min(label[p], label[q]), std::max(label[p], label[q]),
                        std::min(squared[p], squared[q]) });
            }
        }
    // Sorting by pair and then by falling height lets unique keep each pair's highest pass, the
    // saddle between the two basins.
    std::sort(passes.begin(), passes.end(), [](const Pass& l, const Pass& r) {
        return l.a != r.a ? l.a < r.a : l.b != r.b ? l.b < r.b : l.height > r.height;
    });
    passes.erase(std::unique(passes.begin(), passes.end(),
                     [](const Pass& l, const Pass& r) { return l.a == r.a && l.b == r.b; }),
        passes.end());
    // Passes are taken from highest down; the stable sort keeps equal heights in pair order, so
    // the merges come out the same on each run.
    std::stable_sort(passes.begin(), passes.end(), [](const Pass& l, const Pass& r) { return l.height > r.height; });
    std::vector<uint32_t> parent(std::size_t(regions) + 1);
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](uint32_t a) {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    const double ratio2 = params.neckRatio * params.neckRatio;
    for (const Pass& pass : passes) {
        const uint32_t ra = root(pass.a), rb = root(pass.b);
        if (ra == rb)
            continue;
        // The neck test in squares: sqrt(pass) / sqrt(lower peak) < neckRatio is pass <
        // neckRatio^2 * lower peak for a non-negative neckRatio. Example with neckRatio 0.7 and
        // peaks 100 and 64: a pass of 25 stays apart (25 < 31.36), and a pass of 36 merges.
        const double lower = double(std::min(peak[ra], peak[rb]));
        if (double(pass.height) < ratio2 * lower)
            continue; // a clear neck: the two stay apart
        const uint32_t joined = std::min(ra, rb), other = std::max(ra, rb);
        // The smaller label becomes the root, and only roots' peaks are updated, so a merged basin
        // is judged by its highest peak.
        parent[other] = joined;
        peak[joined] = std::max(peak[ra], peak[rb]);
    }
    for (uint32_t& l : label)
        l = l ? root(l) : 0;
    std::vector<uint32_t> cuts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t p = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (!label[p])
                continue;
            bool cut = false;
            // A cell is a cut when a neighbour has a larger label, so each border is drawn on one
            // side only, the smaller label's; background, label 0, never makes a cut. The indices
            // are into the box.
            forNeighbours(x, y, w, h, [&](std::size_t q) { cut = cut || label[q] > label[p]; });
            if (cut)
                cuts.push_back(uint32_t(p));
        }
    return cuts;
}

} // namespace

namespace {

// Whether the flagged cells form one 8-connected group (or none).
bool oneGroup(const std::vector<uint8_t>& flags, int w, int h)
{
    const std::size_t total = std::size_t(std::count(flags.begin(), flags.end(), uint8_t(1)));
    if (total == 0)
        return true;
    std::vector<uint8_t> seen(flags.size(), 0);
    // A depth-first flood from the first flagged cell; the flags form one group exactly when it
    // reaches all of them.
    const std::size_t first = std::size_t(std::find(flags.begin(), flags.end(), uint8_t(1)) - flags.begin());
    std::vector<std::size_t> stack(1, first);
    seen[first] = 1;
    std::size_t reached = 1;
    while (!stack.empty()) {
        const std::size_t p = stack.back();
        stack.pop_back();
        forNeighbours(int(p % std::size_t(w)), int(p / std::size_t(w)), w, h, [&](std::size_t q) {
            if (flags[q] && !seen[q]) {
                seen[q] = 1;
                ++reached;
                stack.push_back(q);
            }
        });
    }
    return reached == total;
}

// The cuts of one blob in its box mask: none when its distance has a single regional maximum (then so
// has the h-maxima transform), else as blobCuts.
std::vector<uint32_t> boxCuts(const ParticleMask& box, const SeparationParams& params)
{
    const std::vector<uint32_t> squared = squaredDistanceTransform(box);
    std::vector<double> distance(squared.size());
    for (std::size_t i = 0; i < squared.size(); ++i)
        distance[i] = std::sqrt(double(squared[i]));
    // A blob passing this test costs one transform and a maxima scan, with no reconstruction,
    // flooding or merging.
    if (oneGroup(regionalMaxima(distance, box), box.width, box.height))
        return {};
    return blobCuts(box, params);
}

struct Run {
    int32_t y, x0, x1; // cells x0 .. x1 of row y
};

// The cuts of a w x h mask given row by row: rowCells(y, cells) sets cells[0 .. w) to 0 or 1. The rows are
// read once into runs; the runs are joined into 8-connected blobs, and each blob is cut in its own box
// with a background margin of one cell, so that the work and memory follow the blobs.
template <typename RowCells>
std::vector<uint32_t> cutsOfRows(int w, int h, RowCells&& rowCells, const SeparationParams& params)
{
    std::vector<Run> runs;
    std::vector<std::size_t> rowStart(std::size_t(h) + 1, 0);
    // The cell one past the row stays 0 as a sentinel, so the run scan below stops at the row's
    // end without a bounds check.
    std::vector<uint8_t> cells(std::size_t(w) + 1, 0);
    for (int y = 0; y < h; ++y) {
        rowStart[std::size_t(y)] = runs.size();
        rowCells(y, cells.data());
        cells[std::size_t(w)] = 0;
        for (int x = 0; x < w;) {
            if (!cells[std::size_t(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (cells[std::size_t(x)])
                ++x;
            runs.push_back({ y, start, x - 1 });
        }
    }
    rowStart[std::size_t(h)] = runs.size();
    std::vector<uint32_t> parent(runs.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](uint32_t a) {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    for (int y = 1; y < h; ++y) {
        // j only moves right: row y's runs are in increasing x, so a run above that is too far
        // left for run i is too far left for every later run too.
        std::size_t j = rowStart[std::size_t(y) - 1];
        const std::size_t jEnd = rowStart[std::size_t(y)];
        for (std::size_t i = rowStart[std::size_t(y)]; i < rowStart[std::size_t(y) + 1]; ++i) {
            // Runs of the row above that touch run i, 8-connected: x0' <= x1 + 1 and x1' >= x0 - 1.
            while (j < jEnd && runs[j].x1 < runs[i].x0 - 1)
                ++j;
            for (std::size_t k = j; k < jEnd && runs[k].x0 <= runs[i].x1 + 1; ++k) {
                const uint32_t a = root(uint32_t(i)), b = root(uint32_t(k));
                if (a != b)
                    parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    // The runs by blob, blobs in order of their first run.
    std::vector<uint32_t> order(runs.size());
    std::iota(order.begin(), order.end(), 0u);
    for (uint32_t& p : parent)
        p = root(p);
    // With parents flattened, sorting by root groups each blob's runs together: raster order
    // within a blob, and blobs in order of their first run.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return parent[a] < parent[b]; });
    std::vector<uint32_t> cuts;
    ParticleMask box;
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        int x0 = runs[order[first]].x0, x1 = runs[order[first]].x1, y0 = runs[order[first]].y, y1 = y0;
        while (last < order.size() && parent[order[last]] == parent[order[first]]) {
            const Run& r = runs[order[last]];
            x0 = std::min(x0, r.x0);
            x1 = std::max(x1, r.x1);
            y0 = std::min(y0, r.y);
            y1 = std::max(y1, r.y);
            ++last;
        }
        // A blob under 3 cells wide or high has no distance above 1: nothing to cut.
        if (x1 - x0 >= 2 && y1 - y0 >= 2) {
            // The box spans the blob's bounds plus a background margin of one cell on each side;
            // only this blob's runs are written, so other blobs inside those bounds stay
            // background.
            box.width = x1 - x0 + 3;
            box.height = y1 - y0 + 3;
            box.cells.assign(std::size_t(box.width) * std::size_t(box.height), 0);
            for (std::size_t k = first; k < last; ++k) {
                const Run& r = runs[order[k]];
                uint8_t* row = box.cells.data() + std::size_t(r.y - y0 + 1) * std::size_t(box.width);
                std::fill(row + (r.x0 - x0 + 1), row + (r.x1 - x0 + 2), uint8_t(1));
            }
            for (const uint32_t c : boxCuts(box, params)) {
                // Box cell (bx, by) is picture cell (bx + x0 - 1, by + y0 - 1), undoing the
                // margin.
                const int x = int(c % uint32_t(box.width)) + x0 - 1, y = int(c / uint32_t(box.width)) + y0 - 1;
                cuts.push_back(uint32_t(std::size_t(y) * std::size_t(w) + std::size_t(x)));
            }
        }
        first = last;
    }
    // Blobs interleave in raster order, so the cuts are sorted to give ascending picture indices.
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

// The cells of row y of a 1-bit picture, 1 where the bit is particleBit.
void bit1Cells(const Picture& picture, int y, bool particleBit, uint8_t* cells)
{
    static const auto expand = [] {
        std::array<std::array<uint8_t, 8>, 256> t {};
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                t[std::size_t(b)][std::size_t(k)] = uint8_t((b >> (7 - k)) & 1);
        return t;
    }();
    const int w = picture.width();
    const uint8_t* row = picture.row(y);
    // XOR with 0xFF inverts the byte, so particles given as clear bits come out as 1 as well.
    const uint8_t flip = particleBit ? 0 : 0xFF;
    for (int x = 0; x < w; x += 8) {
        const auto& bits = expand[std::size_t(row[x >> 3] ^ flip)];
        // Only min(8, w - x) cells are copied, so the padding bits in a row's last byte never
        // reach the cells.
        std::copy_n(bits.begin(), std::min(8, w - x), cells + x);
    }
}

} // namespace

std::vector<uint32_t> separationCuts(const ParticleMask& mask, const SeparationParams& params)
{
    return cutsOfRows(
        mask.width, mask.height,
        [&](int y, uint8_t* cells) {
            std::copy_n(mask.cells.data() + std::size_t(y) * std::size_t(mask.width), mask.width, cells);
        },
        params);
}

ParticleMask maskOfBit1(const Picture& picture, bool particleBit)
{
    ParticleMask mask { picture.width(), picture.height(), {} };
    mask.cells.resize(std::size_t(mask.width) * std::size_t(mask.height));
    for (int y = 0; y < mask.height; ++y)
        bit1Cells(picture, y, particleBit, mask.cells.data() + std::size_t(y) * std::size_t(mask.width));
    return mask;
}

ParticleMask maskOf(const Picture& picture, const std::function<bool(Colour)>& isParticle)
{
    ParticleMask mask { picture.width(), picture.height(), {} };
    mask.cells.resize(std::size_t(mask.width) * std::size_t(mask.height));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.cells[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)] = isParticle(picture.colourAt(x, y));
    return mask;
}

void applyCuts(Picture& picture, const std::vector<uint32_t>& cuts, bool particleBit, Colour background)
{
    const std::size_t w = std::size_t(picture.width());
    const PixelBytes bytes = colourToPixelBytes(background);
    for (const uint32_t c : cuts) {
        // Cut indices are y * W + x with W the picture's width, as cutsOfRows gives them.
        const int x = int(c % w), y = int(c / w);
        uint8_t* row = picture.row(y);
        if (picture.format() == PixelFormat::Bit1) {
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            // Turns a cut into background: clear the bit when particles are set bits, set it when
            // they are clear bits.
            if (particleBit)
                row[x >> 3] &= uint8_t(~bit);
            else
                row[x >> 3] |= bit;
        } else if (picture.format() == PixelFormat::Bit24) {
            // For 24 bits, the background colour's bytes overwrite the pixel's three; pictures of
            // other depths are left as they are.
            std::copy(bytes.begin(), bytes.end(), row + std::size_t(x) * 3);
        }
    }
}

std::vector<uint32_t> separateTouching(
    Picture& picture, bool backgroundIsBlack, int level, const SeparationParams& params)
{
    std::vector<uint32_t> cuts;
    if (picture.format() == PixelFormat::Bit1) {
        cuts = cutsOfRows(
            picture.width(), picture.height(),
            [&](int y, uint8_t* cells) { bit1Cells(picture, y, backgroundIsBlack, cells); }, params);
        applyCuts(picture, cuts, backgroundIsBlack, 0);
    } else if (picture.format() == PixelFormat::Bit24) {
        cuts = cutsOfRows(
            picture.width(), picture.height(),
            [&](int y, uint8_t* cells) {
                const uint8_t* row = picture.row(y);
                for (int x = 0; x < picture.width(); ++x) {
                    const int m = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
                    // The same brightness test as fromBrightness, m being the three channels' sum
                    // div 3, but every column is read. Example: channels 200, 100, 60 give m =
                    // 120, an object for level 100 on black.
                    cells[x] = backgroundIsBlack ? m > level : m < 255 - level;
                }
            },
            params);
        applyCuts(
            picture, cuts, backgroundIsBlack, backgroundIsBlack ? makeColour(0, 0, 0) : makeColour(255, 255, 255));
    }
    // Pictures of other depths get no cuts and stay unchanged.
    return cuts;
}

SeparatedPicture separatedCopy(
    const Picture& picture, bool backgroundIsBlack, int level, const SeparationParams& params)
{
    SeparatedPicture out;
    out.picture
        = picture.format() == PixelFormat::Bit1 || picture.format() == PixelFormat::Bit24 ? picture : picture.toBit24();
    out.cuts = separateTouching(out.picture, backgroundIsBlack, level, params);
    return out;
}

void drawCuts(Picture& picture, const std::vector<uint32_t>& cuts, Colour colour)
{
    if (cuts.empty() || picture.empty())
        return;
    const std::size_t w = std::size_t(picture.width());
    uint8_t index = 0;
    // An 8-bit picture needs a palette index. It uses the colour's own entry, or else a new entry
    // while the palette has fewer than 256. Failing both, it takes the nearest entry by squared
    // RGB distance, the first of any equal ones.
    if (picture.format() == PixelFormat::Bit8) {
        std::vector<Colour> palette = picture.palette();
        const auto found = std::find(palette.begin(), palette.end(), colour);
        if (found != palette.end()) {
            index = uint8_t(found - palette.begin());
        } else if (palette.size() < 256) {
            index = uint8_t(palette.size());
            palette.push_back(colour);
            picture.setPalette(std::move(palette));
        } else {
            int best = INT32_MAX;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const int dr = colourRed(palette[i]) - colourRed(colour),
                          dg = colourGreen(palette[i]) - colourGreen(colour),
                          db = colourBlue(palette[i]) - colourBlue(colour);
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    index = uint8_t(i);
                }
            }
        }
    }
    const PixelBytes bytes = colourToPixelBytes(colour);
    for (const uint32_t c : cuts) {
        const int x = int(c % w), y = int(c / w);
        uint8_t* row = picture.row(y);
        // Only 8-bit and 24-bit pictures are drawn on; 1-bit pictures and other depths are left as
        // they are.
        if (picture.format() == PixelFormat::Bit8)
            row[x] = index;
        else if (picture.format() == PixelFormat::Bit24)
            std::copy(bytes.begin(), bytes.end(), row + std::size_t(x) * 3);
    }
}

} // namespace sift
