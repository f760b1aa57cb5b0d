#include "analysis/particle_separation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

namespace sift {

namespace {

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
    v.resize(std::size_t(n));
    z.resize(std::size_t(n) + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -INFINITY;
    z[1] = INFINITY;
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
            c = std::min(c, run);
        }
    }
    std::vector<int64_t> f(std::size_t(w) + 2), d(std::size_t(w) + 2);
    std::vector<int> v;
    std::vector<double> z;
    for (int y = 0; y < h; ++y) {
        f[0] = f[std::size_t(w) + 1] = 0;
        for (int x = 0; x < w; ++x) {
            const int64_t c = column[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            f[std::size_t(x) + 1] = c * c;
        }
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
            if (mask.cells[q] && r[q] < r[p] && r[q] != limit[q]) {
                r[q] = std::min(r[p], limit[q]);
                queue.push_back(q);
            }
        });
    }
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
        const uint32_t last = v == 0 ? start[std::size_t(top) + 1] : start[v - 1];
        if (first == last)
            continue;
        candidates.clear();
        ++round;
        for (uint32_t i = first; i < last; ++i) {
            const std::size_t p = byLevel[i];
            if (!label[p] && leastLabel(p)) {
                stamp[p] = round;
                candidates.push_back(p);
            }
        }
        while (!candidates.empty()) {
            chosen.resize(candidates.size());
            for (std::size_t i = 0; i < candidates.size(); ++i)
                chosen[i] = leastLabel(candidates[i]);
            for (std::size_t i = 0; i < candidates.size(); ++i)
                label[candidates[i]] = chosen[i];
            ++round;
            next.clear();
            for (const std::size_t p : candidates) {
                const auto [x, y] = at(p);
                forNeighbours(x, y, w, h, [&](std::size_t q) {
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

std::vector<uint32_t> separationCuts(const ParticleMask& mask, const SeparationParams& params)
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
                if (label[q] && label[q] != label[p])
                    passes.push_back({ std::min(label[p], label[q]), std::max(label[p], label[q]),
                        std::min(squared[p], squared[q]) });
            }
        }
    std::sort(passes.begin(), passes.end(), [](const Pass& l, const Pass& r) {
        return l.a != r.a ? l.a < r.a : l.b != r.b ? l.b < r.b : l.height > r.height;
    });
    passes.erase(std::unique(passes.begin(), passes.end(),
                     [](const Pass& l, const Pass& r) { return l.a == r.a && l.b == r.b; }),
        passes.end());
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
        const double lower = double(std::min(peak[ra], peak[rb]));
        if (double(pass.height) < ratio2 * lower)
            continue; // a clear neck: the two stay apart
        const uint32_t joined = std::min(ra, rb), other = std::max(ra, rb);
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
            forNeighbours(x, y, w, h, [&](std::size_t q) { cut = cut || label[q] > label[p]; });
            if (cut)
                cuts.push_back(uint32_t(p));
        }
    return cuts;
}

ParticleMask maskOfBit1(const Picture& picture, bool particleBit)
{
    ParticleMask mask { picture.width(), picture.height(), {} };
    mask.cells.resize(std::size_t(mask.width) * std::size_t(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const uint8_t* row = picture.row(y);
        for (int x = 0; x < mask.width; ++x) {
            const bool bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
            mask.cells[std::size_t(y) * std::size_t(mask.width) + std::size_t(x)] = bit == particleBit;
        }
    }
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
        const int x = int(c % w), y = int(c / w);
        uint8_t* row = picture.row(y);
        if (picture.format() == PixelFormat::Bit1) {
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            if (particleBit)
                row[x >> 3] &= uint8_t(~bit);
            else
                row[x >> 3] |= bit;
        } else if (picture.format() == PixelFormat::Bit24) {
            std::copy(bytes.begin(), bytes.end(), row + std::size_t(x) * 3);
        }
    }
}

std::vector<uint32_t> separateTouching(
    Picture& picture, bool backgroundIsBlack, int level, const SeparationParams& params)
{
    std::vector<uint32_t> cuts;
    if (picture.format() == PixelFormat::Bit1) {
        cuts = separationCuts(maskOfBit1(picture, backgroundIsBlack), params);
        applyCuts(picture, cuts, backgroundIsBlack, 0);
    } else if (picture.format() == PixelFormat::Bit24) {
        const ParticleMask mask = maskOf(picture, [&](Colour c) {
            const int m = (colourRed(c) + colourGreen(c) + colourBlue(c)) / 3;
            return backgroundIsBlack ? m > level : m < 255 - level;
        });
        cuts = separationCuts(mask, params);
        applyCuts(
            picture, cuts, backgroundIsBlack, backgroundIsBlack ? makeColour(0, 0, 0) : makeColour(255, 255, 255));
    }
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
        if (picture.format() == PixelFormat::Bit8)
            row[x] = index;
        else if (picture.format() == PixelFormat::Bit24)
            std::copy(bytes.begin(), bytes.end(), row + std::size_t(x) * 3);
    }
}

} // namespace sift
