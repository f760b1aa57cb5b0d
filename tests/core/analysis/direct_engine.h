/*
 * Reference implementation of the particle engine for checking the fast one. directRun builds a W
 * x H map of object cells from the source and scans it in row order for a start cell. It traces
 * that cell's outer contour with an 8-direction follower, fills the inside found by cellsInside
 * and keeps the contour. Contours that touch the frame or are shorter than the filter are kept as
 * empty lists. A second pass over the kept lists draws labels and, for flour, uses directChord and
 * the widest offsets on each side of the chord to produce one DirectRow per particle.
 */
#pragma once

// A slow, literal implementation of the particle engine and its two contour variants, written straight
// from the algorithm: the map as W columns of H bytes, the all-pairs chord, per-pixel drawing. The fast
// engine must give the same rows, label positions and pictures.

#include "contour_inside.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"
#include "imaging/picture.h"
#include "settings/display_options.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sift::test {

struct DirectPoint {
    int x;
    int y;
    bool operator==(const DirectPoint&) const = default;
};

// One flour particle: rounded chord length, rounded width, the filled inside plus N, and the
// contour list length N.
struct DirectRow {
    long long length = 0;
    long long width = 0;
    long long area = 0;
    long long perimeter = 0;
};

// labelX and labelY get one entry per row, holding the contour's first point. numbered counts
// every label drawn, in every variant.
struct DirectRun {
    std::vector<DirectRow> rows;
    std::vector<int> labelX;
    std::vector<int> labelY;
    int numbered = 0;
    Picture lengthPicture; // 24 bits, as drawn
    // Starts as a copy of the white length picture. Fills, labels and contours are drawn on it.
    Picture numbersPicture;
};

enum class DirectVariant { Flour, BinaryContours, ColourContours };

/// The all-pairs search: pairs a < b over points 0 .. last, a pair kept only when strictly farther.
inline void directChord(const std::vector<DirectPoint>& p, int last, int& a, int& b, long long& d)
{
    // b = 1 and d = -1 make the first pair compared replace them. When last < 1 nothing is
    // compared, and (0, 1, -1) is returned.
    a = 0;
    b = 1;
    d = -1;
    for (int i = 0; i <= last; ++i)
        for (int j = i + 1; j <= last; ++j) {
            const long long dx = p[i].x - p[j].x;
            const long long dy = p[i].y - p[j].y;
            // The strict > keeps the earliest pair in scan order when distances tie.
            if (dx * dx + dy * dy > d) {
                d = dx * dx + dy * dy;
                a = i;
                b = j;
            }
        }
}

inline DirectRun directRun(
    DirectVariant variant, const Picture& source, int filter, int level, const DisplayOptions& options)
{
    // Codes 1..8 go clockwise on screen, starting upward: 1 up, 3 right, 5 down, 7 left, with the
    // diagonals between them. Index 0 is unused.
    static const int dirX[9] = { 0, 0, 1, 1, 1, 0, -1, -1, -1 };
    static const int dirY[9] = { 0, -1, -1, 0, 1, 1, 1, 0, -1 };
    // After a step in direction d, the neighbour search restarts at startCode[d]. For example,
    // after a step right (3) it starts up-right (2), and after a step down (5) it starts
    // down-right (4).
    static const int startCode[9] = { 0, 8, 8, 2, 2, 4, 4, 6, 6 };
    const int W = source.width();
    const int H = source.height();
    const bool colour = variant == DirectVariant::ColourContours;

    DirectRun run;
    run.lengthPicture = Picture(W, H, PixelFormat::Bit24);
    run.lengthPicture.fillColour(makeColour(255, 255, 255));
    run.numbersPicture = run.lengthPicture;

    // map[x][y] is indexed by column first. 0 is background and 1 is object, and in 1-bit mode 2
    // marks contour cells while the fill runs.
    std::vector<std::vector<uint8_t>> map(std::size_t(W), std::vector<uint8_t>(std::size_t(H), 0));
    for (int y = 0; y < H; ++y) {
        if (colour) {
            // Column W - 1 is not read here because it is cleared below anyway.
            for (int x = 0; x <= W - 2; ++x) {
                const Colour c = source.colourAt(x, y);
                // The brightness is an integer mean. For example, (20 + 200 + 40) / 3 = 86.
                const int m = (colourBlue(c) + colourGreen(c) + colourRed(c)) / 3;
                if (options.backgroundIsBlack ? m > level : m < 255 - level)
                    map[x][y] = 1;
            }
        } else {
            // Reads only bytes 0 .. (W - 1) / 8 - 1, most significant bit first. For W = 40 that
            // is bytes 0..3, which cover columns 0..31.
            for (int b = 0; b <= (W - 1) / 8 - 1; ++b)
                for (int i = 0; i < 8; ++i) {
                    const int bit = (source.row(y)[b] >> (7 - i)) & 1;
                    if (options.backgroundIsBlack ? bit == 1 : bit == 0)
                        map[8 * b + i][y] = 1;
                }
        }
        // Clearing the border rows and columns keeps every neighbour lookup during a trace inside
        // the map.
        map[0][y] = 0;
        map[W - 1][y] = 0;
    }
    for (int x = 0; x < W; ++x) {
        map[x][0] = 0;
        map[x][H - 1] = 0;
    }

    // A contour is dropped if it reaches x = 1, y = 1, y = H - 2 or this column. For W = 40 the
    // column is 38 for colour and 31 for 1-bit.
    const int frameRight = colour ? W - 2 : W - 9;
    std::vector<std::vector<DirectPoint>> lists;
    std::vector<long long> areas;
    // Scanning resumes from the previous start, because every cell before it has already been
    // cleared.
    int sx = 1;
    int sy = 1;
    for (;;) {
        bool found = false;
        for (int y = sy; y <= H - 2 && !found; ++y)
            for (int x = (y == sy ? sx : 1); x <= W - 2 && !found; ++x)
                if (colour ? map[x][y] == 1 : map[x][y] != 0) {
                    sx = x;
                    sy = y;
                    found = true;
                }
        if (!found)
            break;
        std::vector<DirectPoint> list { { sx, sy } };
        DirectPoint here { sx, sy };
        // Acting as if the last step went up (code 1) makes the first search begin up-left (8).
        int d = 1;
        for (;;) {
            int c = startCode[d];
            bool next = false;
            // If none of the 8 neighbours is an object cell, the cell is alone and its list stays
            // at one point.
            for (int tries = 0; tries < 8; ++tries) {
                const uint8_t v = map[here.x + dirX[c]][here.y + dirY[c]];
                if (colour ? v == 1 : v != 0) {
                    next = true;
                    break;
                }
                c = c == 8 ? 1 : c + 1;
            }
            if (!next)
                break;
            here = { here.x + dirX[c], here.y + dirY[c] };
            list.push_back(here);
            d = c;
            // The trace ends on its first return to the start, which then appears twice. A 3x3
            // block therefore gives 8 border cells plus the start, 9 points.
            if (here == list.front())
                break;
        }
        const int N = int(list.size());
        bool touches = false;
        for (const DirectPoint& p : list)
            if (p.x == 1 || p.x == frameRight || p.y == 1 || p.y == H - 2)
                touches = true;
        for (const DirectPoint& p : list)
            map[p.x][p.y] = colour ? 0 : 2;
        // The fill takes every cell inside the contour: flour and binary contours all of them, holes and
        // what lies in them included, colour contours the object cells (holes stay out).
        long long area = 0;
        // A contour shorter than the filter is not filled, so its inside stays in the map and
        // later scans may trace it.
        if (N >= filter)
            for (const auto& [x, y] : cellsInside(
                     list, [](const DirectPoint& p) { return p.x; }, [](const DirectPoint& p) { return p.y; })) {
                if (colour) {
                    // Cells that are not object, such as those in holes, are skipped and keep both
                    // their map value and their white picture pixel.
                    if (map[x][y] != 1)
                        continue;
                    map[x][y] = 0;
                    if (!touches)
                        putPixel(run.numbersPicture, x, y, colourToPixelBytes(source.colourAt(x, y)));
                } else {
                    // Every inside cell is cleared, including holes and anything lying in them, so
                    // nothing inside is traced again.
                    map[x][y] = 0;
                    if (!touches) {
                        // Only cells inside the contour are counted here; row.area adds N later.
                        ++area;
                        putPixel(run.numbersPicture, x, y, colourToPixelBytes(options.darkFillColour));
                    }
                }
            }
        for (const DirectPoint& p : list)
            map[p.x][p.y] = 0;
        // Dropped contours stay in lists as empty entries, so index k still matches areas.
        if (touches || N < filter)
            list.clear();
        // The colour variant numbers particles in scan order and puts each label at the contour's
        // first point.
        if (colour && !list.empty() && N >= 2) {
            ++run.numbered;
            drawNumber(run.numbersPicture, list[0].x, list[0].y, std::to_string(run.numbered), options.textColour,
                options.transparentText);
        }
        lists.push_back(list);
        areas.push_back(area);
    }

    const PixelBytes line = colourToPixelBytes(options.lineColour);
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const std::vector<DirectPoint>& p = lists[k];
        const int N = int(p.size());
        if (colour)
            continue;
        // Lone cells (N = 1) and dropped contours get no label and no row.
        if (N >= 2) {
            ++run.numbered;
            if (variant == DirectVariant::BinaryContours) {
                // Binary labels go two columns left of and two rows below the first contour point.
                drawNumber(run.numbersPicture, p[0].x - 2, p[0].y + 2, std::to_string(run.numbered), options.textColour,
                    options.transparentText);
            } else {
                int a;
                int b;
                long long D;
                // Searching points 0 .. N - 2 leaves out the repeated start at N - 1.
                directChord(p, N - 2, a, b, D);
                const double L = std::sqrt(double(D));
                double H1 = 0;
                double H2 = 0;
                // Gives the squared distance from point m to the chord line. t is m's distance
                // along the chord from a, found by the law of cosines, and dA2 - t * t is the
                // squared perpendicular distance.
                auto h2 = [&](int m) {
                    const long long ax = p[a].x - p[m].x, ay = p[a].y - p[m].y;
                    const long long bx = p[b].x - p[m].x, by = p[b].y - p[m].y;
                    const long long dA2 = ax * ax + ay * ay;
                    const long long dB2 = bx * bx + by * by;
                    const double t = double(dA2 + D - dB2) / (2 * L);
                    return double(dA2) - t * t;
                };
                // H1 covers points a+1 .. b-2, and H2 covers b .. N-2 and 0 .. a-2. The width adds
                // the largest offset on each side.
                for (int m = a + 1; m <= b - 2; ++m)
                    H1 = std::max(H1, h2(m));
                for (int m = b; m <= N - 2; ++m)
                    H2 = std::max(H2, h2(m));
                for (int m = 0; m <= a - 2; ++m)
                    H2 = std::max(H2, h2(m));
                drawLine(run.lengthPicture, p[a].x, p[a].y, p[b].x, p[b].y, options.lineColour);
                drawNumber(run.numbersPicture, p[0].x, p[0].y, std::to_string(run.numbered), options.textColour,
                    options.transparentText);
                run.labelX.push_back(p[0].x);
                run.labelY.push_back(p[0].y);
                DirectRow row;
                // In the default rounding mode nearbyint rounds halves to even, so 2.5 becomes 2.
                row.length = (long long)std::nearbyint(L);
                row.width = (long long)std::nearbyint(std::sqrt(H1) + std::sqrt(H2));
                // The area is the counted inside cells plus the contour list length.
                row.area = areas[k] + N;
                row.perimeter = N;
                run.rows.push_back(row);
            }
        }
        // Contours are drawn after fills and labels so they cover them. Dropped contours are empty
        // and draw nothing.
        for (const DirectPoint& q : p) {
            putPixel(run.lengthPicture, q.x, q.y, line);
            putPixel(run.numbersPicture, q.x, q.y, line);
        }
    }
    // Colour contours are drawn over all fills and labels once every particle is done.
    if (colour)
        for (const auto& p : lists)
            for (const DirectPoint& q : p)
                putPixel(run.numbersPicture, q.x, q.y, line);
    return run;
}

} // namespace sift::test
