#pragma once

// A slow, literal grain and groats batch on one picture, written straight from its rules: the
// preprocessing per channel value, the map as W columns of H bytes, the 8-code neighbour search, the
// runs pixel by pixel, the chord over all pairs. The fast colourBatchRows must give the same rows.
//
// One rule differs from a word-for-word reading, here as in the fast version: the groats trace also
// ends when a (pixel, last code) pair repeats, since a loop of light pixels that avoids the start
// would otherwise keep it going for ever; the point that repeats the pair is the last point.

#include "analysis/batch_run.h"
#include "contour_inside.h"
#include "imaging/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace sift::test {

struct BatchDirectRow {
    long long length = 0;
    long long width = 0;
    long long area = 0;
    long long perimeter = 0;
    long long lightArea = 0; ///< groats only

    bool operator==(const BatchDirectRow&) const = default;
};

struct BatchDirectRun {
    std::vector<BatchDirectRow> rows;
    int tracesEndedByRepeat = 0;
};

inline int channel(const Picture& p, int x, int y, int c)
{
    return p.row(y)[3 * x + c];
}
inline void setChannel(Picture& p, int x, int y, int c, int v)
{
    p.row(y)[3 * x + c] = uint8_t(v);
}

/// The preprocessing, literally: auto contrast, brightening, smoothing, as the parameters ask.
inline void directPreprocess(Picture& p, const BatchParams& params)
{
    const int W = p.width();
    const int H = p.height();
    if (params.autoContrast) {
        int lo = 256;
        int hi = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int m = (channel(p, x, y, 0) + channel(p, x, y, 1) + channel(p, x, y, 2)) / 3;
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            }
        // lo = hi has nothing to stretch: left as it is.
        if (!(lo == 0 && hi == 255) && hi > lo)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const double v = std::nearbyint(double(channel(p, x, y, c) - lo) * 255.0 / double(hi - lo));
                        setChannel(p, x, y, c, int(std::clamp(v, 0.0, 255.0)));
                    }
    }
    if (params.brighten)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int v = channel(p, x, y, c);
                    setChannel(p, x, y, c, std::min(255, v + (2 * params.light * v) / 255));
                }
    if (params.smooth)
        for (int pass = 0; pass < params.smoothPasses; ++pass)
            for (int y = 1; y <= H - 2; ++y)
                for (int x = 1; x <= W - 2; ++x)
                    for (int c = 0; c < 3; ++c)
                        setChannel(p, x, y, c,
                            (channel(p, x, y - 1, c) + channel(p, x, y + 1, c) + channel(p, x - 1, y, c)
                                + channel(p, x + 1, y, c))
                                / 4);
}

/// The batch variant on one picture (preprocessed in place first), literally.
inline BatchDirectRun directColourBatch(Picture& p, const BatchParams& params)
{
    directPreprocess(p, params);
    const bool groats = params.kind == BatchKind::Groats;
    const int W = p.width();
    const int H = p.height();
    std::vector<std::vector<uint8_t>> map(std::size_t(W), std::vector<uint8_t>(std::size_t(H), 0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x <= W - 2; ++x) {
            const int m = (channel(p, x, y, 0) + channel(p, x, y, 1) + channel(p, x, y, 2)) / 3;
            if (groats)
                map[x][y] = m > params.inner ? 2 : m > params.level ? 1 : 0;
            else
                map[x][y] = m > params.level ? 1 : 0;
        }
    for (int y = 0; y < H; ++y) {
        map[0][y] = 0;
        map[std::size_t(W - 1)][y] = 0;
    }
    for (int x = 0; x < W; ++x) {
        map[x][0] = 0;
        map[x][std::size_t(H - 1)] = 0;
    }
    const int dx[9] = { 0, 0, 1, 1, 1, 0, -1, -1, -1 };
    const int dy[9] = { 0, -1, -1, 0, 1, 1, 1, 0, -1 };
    const int startCode[9] = { 0, 8, 8, 2, 2, 4, 4, 6, 6 };
    auto taken = [&](int x, int y) { return groats ? map[x][y] != 0 : map[x][y] == 1; };

    BatchDirectRun run;
    int sx = 1;
    int sy = 1;
    for (;;) {
        // Scan for the next start pixel (map = 1).
        bool found = false;
        for (int y = sy; y <= H - 2 && !found; ++y)
            for (int x = (y == sy ? sx : 1); x <= W - 2; ++x)
                if (map[x][y] == 1) {
                    sx = x;
                    sy = y;
                    found = true;
                    break;
                }
        if (!found)
            break;

        // Trace.
        std::vector<std::pair<int, int>> P { { sx, sy } };
        std::set<std::pair<std::pair<int, int>, int>> states;
        int cx = sx;
        int cy = sy;
        int d = 1;
        for (;;) {
            int code = startCode[d];
            int next = 0;
            for (int tries = 0; tries < 8; ++tries) {
                if (taken(cx + dx[code], cy + dy[code])) {
                    next = code;
                    break;
                }
                code = code == 8 ? 1 : code + 1;
            }
            if (next == 0)
                break;
            cx += dx[next];
            cy += dy[next];
            P.push_back({ cx, cy });
            d = next;
            if (cx == sx && cy == sy)
                break;
            if (groats && !states.insert({ { cx, cy }, next }).second) {
                ++run.tracesEndedByRepeat;
                break;
            }
        }
        const int N = int(P.size());

        bool touches = false;
        for (const auto& [x, y] : P)
            touches = touches || x == 1 || x == W - 2 || y == 1 || y == H - 2;
        for (const auto& [x, y] : P)
            map[x][y] = 0;

        long long total = 0;
        long long dark = 0;
        // Grain: every object cell inside the contour (holes stay out); groats: the runs both ways from
        // each contour point over dark and light cells.
        if (N >= params.filter && !groats)
            for (const auto& [x, y] : cellsInside(
                     P, [](const std::pair<int, int>& p) { return p.first; },
                     [](const std::pair<int, int>& p) { return p.second; }))
                if (map[x][y] == 1) {
                    if (!touches)
                        ++total;
                    map[x][y] = 0;
                }
        if (N >= params.filter && groats)
            for (int i = 0; i <= N - 2; ++i) {
                const int x = P[std::size_t(i)].first;
                const int y = P[std::size_t(i)].second;
                for (int step : { 1, -1 })
                    for (int j = x + step; map[j][y] == 1 || (groats && map[j][y] == 2); j += step) {
                        if (!touches) {
                            ++total;
                            dark += map[j][y] == 1;
                        }
                        map[j][y] = 0;
                    }
            }
        if (touches || N < params.filter || N < 2)
            continue;

        auto dist = [&](int i, int j) {
            const long long ax = std::llabs(P[std::size_t(i)].first - P[std::size_t(j)].first) + 1;
            const long long ay = std::llabs(P[std::size_t(i)].second - P[std::size_t(j)].second) + 1;
            return ax * ax + ay * ay;
        };
        long long D = -1;
        int a = 0;
        int b = 0;
        for (int i = 0; i < N - 1; ++i)
            for (int j = i + 1; j <= N - 1; ++j)
                if (dist(i, j) > D) {
                    D = dist(i, j);
                    a = i;
                    b = j;
                }
        const double L = std::sqrt(double(D));
        auto h2 = [&](int m) {
            const double dA2 = double(dist(a, m));
            const double dB2 = double(dist(b, m));
            const double t = (dA2 + double(D) - dB2) / (2 * L);
            return dA2 - t * t;
        };
        double H1 = 0;
        double H2 = 0;
        for (int m = a + 1; m <= b - 2; ++m)
            H1 = std::max(H1, h2(m));
        for (int m = b; m <= N - 2; ++m)
            H2 = std::max(H2, h2(m));
        for (int m = 0; m <= a - 2; ++m)
            H2 = std::max(H2, h2(m));

        long long q = 0;
        bool flag = false;
        for (int k = 0; k <= N - 2; ++k) {
            const auto [x0, y0] = P[std::size_t(k)];
            const auto [x1, y1] = P[std::size_t(k + 1)];
            if (x0 == x1 && flag) {
                ++q;
                flag = false;
            }
            if (y0 == y1 && !flag) {
                ++q;
                flag = true;
            }
            ++q;
        }

        BatchDirectRow row;
        row.length = (long long)std::nearbyint(L);
        row.width = (long long)std::nearbyint(std::sqrt(H1) + std::sqrt(H2));
        row.area = total + N - 1;
        row.perimeter = q;
        row.lightArea = groats ? row.area - dark : 0;
        run.rows.push_back(row);
    }
    return run;
}

} // namespace sift::test
