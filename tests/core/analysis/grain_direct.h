/*
 * Both analyses turn brightness into a map indexed map[x][y], clear its one-pixel frame, then
 * repeatedly take the next start pixel with findStart. They trace its outline clockwise through
 * the kDirX, kDirY and kStart tables, then clear the object or measure, fill and draw it before
 * searching on. Grain recodes the map as it goes (1 object, 3 kept contour, 5 filled inside) and
 * measures through DirectKernelContour while the trace grows. Groats maps two brightness levels,
 * zeroes each contour and its inside as it goes, and paints all outlines only after every trace.
 * findStart keeps its position in sx and sy between calls, so the search never rescans pixels
 * before the last start.
 */
#pragma once

// Slow, literal implementations of the grain and groats analyses, written straight from their rules: the
// map as W columns of H bytes, the contour object that compares every added point with all earlier
// ones, the all-pairs chord of groats, per-pixel drawing. The fast analyses must give the same rows,
// label positions and pictures.
//
// Two rules differ from a word-for-word reading, in both the fast and these versions:
// - the groats tracer ends when a (pixel, last code) pair repeats, since the trace can otherwise walk a
//   loop of light pixels for ever; the point that repeats the pair is the last point of the contour;
// - a lone grain pixel (possible with a minimum size 0) has width 0 (its chord has length 0) and
//   area 1.

#include "base/display_values.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"
#include "imaging/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sift::test {

// A pixel position in map coordinates; the defaulted equality is what detects a trace returning to
// its start.
struct GrainPoint {
    int x;
    int y;
    bool operator==(const GrainPoint&) const = default;
};

/// (|dx| + 1)^2 + (|dy| + 1)^2.
inline long long boxDiagonal2(GrainPoint p, GrainPoint q)
{
    // Each side is counted in pixels, ends included, so the result is the squared diagonal of the
    // smallest box holding both pixels: (0,0) and (1,1) give 2*2 + 2*2 = 8, and a pixel with
    // itself gives 2.
    const long long dx = std::llabs(p.x - q.x) + 1;
    const long long dy = std::llabs(p.y - q.y) + 1;
    return dx * dx + dy * dy;
}

/// The contour object of grain analysis, as written: every added point is compared with all earlier ones.
struct DirectKernelContour {
    // Picture size, set once by the caller; a point on x = 1, x = W - 2, y = 1 or y = H - 2
    // rejects the contour.
    int W = 0;
    int H = 0;
    // Largest allowed length; any pair whose squared box diagonal exceeds maxSize squared rejects
    // the contour.
    long long maxSize = 0;
    // Every traced point in order, the start first; a closed contour ends with the start again.
    std::vector<GrainPoint> points;
    // Largest squared box diagonal over all pairs compared so far, with a and b the indices of
    // that pair, a < b; D stays 0 until an added point is compared.
    long long D = 0;
    int a = 0;
    int b = 0;
    // Once set, add only appends points, so the caller can still clear every pixel of the contour.
    bool rejected = false;

    // Resets the per-trace state; W, H and maxSize carry over between traces.
    void start(GrainPoint p)
    {
        points = { p };
        rejected = false;
        D = 0;
        a = 0;
        b = 0;
    }

    // count is the index the new point receives; the point is appended even when the contour is
    // already rejected.
    void add(GrainPoint p)
    {
        const int count = int(points.size());
        points.push_back(p);
        if (rejected)
            return;
        // A frame-line point rejects before any comparison, so it never enters D.
        if (p.x == 1 || p.x == W - 2 || p.y == 1 || p.y == H - 2) {
            rejected = true;
            return;
        }
        int best = -1;
        // Compares with every earlier point, newest first; with the strict > the first pair met
        // with the new maximum wins, so on a tie within one call the higher index i is kept, and a
        // later call must beat D strictly.
        for (int i = count - 1; i >= 0; --i) {
            const long long d = boxDiagonal2(p, points[std::size_t(i)]);
            // The loop carries on after a rejection, so D still covers this point.
            if (d > maxSize * maxSize)
                rejected = true;
            if (d > D) {
                D = d;
                best = i;
            }
        }
        // a and b change only when this point raised D; b is always the new point's index.
        if (best >= 0) {
            a = best;
            b = count;
        }
    }

    // Rounds sqrt(D) to the nearest integer: D = 8 gives 2.83, length 3; D = 18 gives 4.24, length
    // 4.
    long long length() const { return (long long)std::nearbyint(std::sqrt(double(D))); }
    bool valid(long long minSize) const { return !rejected && minSize <= length() && length() <= maxSize; }

    // h2(m) is the squared distance of point m from chord A-B, worked from box diagonals: t
    // projects m on the chord by the law of cosines, and dA2 - t*t is the squared height. H2 is
    // the largest height between a and b, and H1 and H3 those before a and after b. A 2x2 square
    // traced (10,10) (11,10) (11,11) (10,11) (10,10) has D = 8, a = 0, b = 2; points 1 and 3 give
    // height 3, so width rounds sqrt 3 + sqrt 3 = 3.46 to 3.
    long long width() const
    {
        // No pair was compared, as with a lone pixel: width is 0, which also keeps the division by
        // sqrt(D) away from zero.
        if (D == 0)
            return 0;
        const GrainPoint A = points[std::size_t(a)];
        const GrainPoint B = points[std::size_t(b)];
        auto h2 = [&](int m) {
            const long long dA2 = boxDiagonal2(A, points[std::size_t(m)]);
            const long long dB2 = boxDiagonal2(B, points[std::size_t(m)]);
            const double t = double(dA2 + D - dB2) / (2 * std::sqrt(double(D)));
            return double(dA2) - t * t;
        };
        // Starting at 0 means a negative h2 never counts and the square roots stay defined.
        double H1 = 0, H2 = 0, H3 = 0;
        for (int m = 0; m <= a; ++m)
            H1 = std::max(H1, h2(m));
        for (int m = a; m <= b; ++m)
            H2 = std::max(H2, h2(m));
        for (int m = b; m <= int(points.size()) - 1; ++m)
            H3 = std::max(H3, h2(m));
        return (long long)std::nearbyint(std::sqrt(std::max(H1, H3)) + std::sqrt(H2));
    }

    long long perimeter() const { return stepsAndTurns(points); }

    // Counts one per step between neighbours, plus one for each switch between a vertical step
    // (same x) and a horizontal one (same y). s starts at 0, so a first horizontal step counts as
    // a switch; a diagonal step adds only its own 1. The square above has four straight steps and
    // four switches, perimeter 8; a lone point gives 0.
    static long long stepsAndTurns(const std::vector<GrainPoint>& p)
    {
        long long perimeter = 0;
        int s = 0;
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            if (p[i].x == p[i + 1].x && s == 1) {
                s = 0;
                ++perimeter;
            } else if (p[i].y == p[i + 1].y && s == 0) {
                s = 1;
                ++perimeter;
            }
            ++perimeter;
        }
        return perimeter;
    }
};

struct GrainDirectRow {
    long long length = 0;
    long long width = 0;
    // For grain: filled inside pixels plus contour points without the repeated start; for groats:
    // taken inside pixels plus N - 1.
    long long area = 0;
    long long perimeter = 0;
    long long lightArea = 0; // groats only
    bool operator==(const GrainDirectRow&) const = default;
};

// Everything one literal run produces, compared field by field with the fast analyses.
struct GrainDirectRun {
    std::vector<GrainDirectRow> rows;
    std::vector<int> labelX; // groats only
    std::vector<int> labelY;
    Picture lengthPicture; // 24 bits
    Picture numbersPicture; // groats only, 8 bits as the run leaves it
    bool endedByRepeat = false; // a groats trace ended on a repeated (pixel, code) pair
};

using GrainMap = std::vector<std::vector<uint8_t>>;

// Integer mean of the three channels, truncated: 10, 11, 11 gives 10.
inline int brightness(const Picture& source, int x, int y)
{
    const Colour c = source.colourAt(x, y);
    return (colourBlue(c) + colourGreen(c) + colourRed(c)) / 3;
}

// Zeroes the outer columns and rows. Traces only stand on columns 1..W-2 and rows 1..H-2, so their
// neighbour reads stay inside the map, and the zero border stops every row scan.
inline void clearMapFrame(GrainMap& map, int W, int H)
{
    for (int y = 0; y < H; ++y) {
        map[0][std::size_t(y)] = 0;
        map[std::size_t(W - 1)][std::size_t(y)] = 0;
    }
    for (int x = 0; x < W; ++x) {
        map[std::size_t(x)][0] = 0;
        map[std::size_t(x)][std::size_t(H - 1)] = 0;
    }
}

// Scans rows 1..H-2 and columns 1..W-2 in raster order for a value-1 pixel, resuming at (sx, sy)
// on the first row and at column 1 on later ones. The caller has cleared or recoded each start by
// the next call, so the search moves on.
inline bool findStart(const GrainMap& map, int W, int H, int& sx, int& sy)
{
    for (int y = sy; y <= H - 2; ++y)
        for (int x = (y == sy ? sx : 1); x <= W - 2; ++x)
            if (map[std::size_t(x)][std::size_t(y)] == 1) {
                sx = x;
                sy = y;
                return true;
            }
    return false;
}

// Neighbour offsets for codes 1..8, going clockwise on screen from straight up (y grows downward);
// code 0 is unused.
inline constexpr int kDirX[9] = { 0, 0, 1, 1, 1, 0, -1, -1, -1 };
inline constexpr int kDirY[9] = { 0, -1, -1, 0, 1, 1, 1, 0, -1 };
// The first code to try after a step in code d: one code back for odd d, two back for even d; the
// search then turns clockwise, wrapping from 8 to 1.
inline constexpr int kStart[9] = { 0, 8, 8, 2, 2, 4, 4, 6, 6 };

/// The number in a white box with a line-colour outline, centred on the chord.
inline void drawGrainNumber(Picture& picture, GrainPoint A, GrainPoint B, int n, const DisplayOptions& options)
{
    const std::string text = std::to_string(n);
    const TextBox box = numberBox(text);
    const int hw = box.width / 2;
    const int hh = box.height / 2;
    // X and Y centre the box on the middle of the chord's bounding box: with A = (10, 10), B =
    // (20, 14), hw = 3 and hh = 4, X = 10 + 5 - 3 = 12 and Y = 10 + 2 - 4 = 8.
    const int X = std::min(A.x, B.x) + std::abs(A.x - B.x) / 2 - hw;
    const int Y = std::min(A.y, B.y) + std::abs(A.y - B.y) / 2 - hh;
    // The rectangle from (X - 2, Y - 1) to (X + 2hw + 4, Y + 2hh + 2), right and bottom edges excluded.
    const int x0 = X - 2, y0 = Y - 1, x1 = X + 2 * hw + 3, y1 = Y + 2 * hh + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const bool edge = x == x0 || x == x1 || y == y0 || y == y1;
            // Outline pixels in the line colour, the rest of the box white, painted before the
            // digits so they sit on top.
            paintPixel(picture, x, y, edge ? options.lineColour : makeColour(255, 255, 255));
        }
    drawNumber(picture, X, Y, text, options.textColour, options.transparentText);
}

/// Grain analysis, literally.
inline GrainDirectRun directGrain(
    const Picture& source, int threshold, long long minSize, long long maxSize, const DisplayOptions& options)
{
    const int W = source.width();
    const int H = source.height();
    GrainDirectRun run;
    // The length picture starts all white at 24 bits.
    run.lengthPicture = Picture(W, H, PixelFormat::Bit24);
    run.lengthPicture.fillColour(makeColour(255, 255, 255));

    // Map codes: 0 ground, 1 object not yet taken, 3 contour of a kept grain, 5 pixel filled
    // inside it.
    GrainMap map(std::size_t(W), std::vector<uint8_t>(std::size_t(H), 0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x <= W - 2; ++x) {
            const int m = brightness(source, x, y);
            // On black, an object is brighter than threshold; on white, darker than 255 -
            // threshold. With threshold 100, brightness 101 counts on black and 154 on white.
            if (options.backgroundIsBlack ? m > threshold : m < 255 - threshold)
                map[std::size_t(x)][std::size_t(y)] = 1;
        }
    clearMapFrame(map, W, H);
    auto M = [&](int x, int y) -> uint8_t& { return map[std::size_t(x)][std::size_t(y)]; };

    // One contour object serves every trace.
    DirectKernelContour trace;
    trace.W = W;
    trace.H = H;
    trace.maxSize = maxSize;
    int n = 0;
    int sx = 1, sy = 1;
    while (findStart(map, W, H, sx, sy)) {
        trace.start({ sx, sy });
        GrainPoint here { sx, sy };
        // The first trace begins as if the last step went up (code 1), so up-left (code 8) is
        // tried first.
        int d = 1;
        for (;;) {
            int c = kStart[d];
            bool next = false;
            // Up to eight neighbours, clockwise; only value 1 is followed, so pixels of grains
            // already kept (3, 5) are never entered.
            for (int tries = 0; tries < 8; ++tries) {
                if (M(here.x + kDirX[c], here.y + kDirY[c]) == 1) {
                    next = true;
                    break;
                }
                c = c == 8 ? 1 : c + 1;
            }
            // No neighbour with value 1: the contour is the lone start pixel.
            if (!next)
                break;
            here = { here.x + kDirX[c], here.y + kDirY[c] };
            trace.add(here);
            d = c;
            if (here == trace.points.front())
                break;
        }
        const std::vector<GrainPoint>& p = trace.points;
        // Rejected or out of size: the contour is zeroed, and so are the value-1 runs left and
        // right of each contour point on its row, so these pixels are not found as starts again.
        if (!trace.valid(minSize)) {
            for (const GrainPoint& q : p)
                M(q.x, q.y) = 0;
            for (const GrainPoint& q : p) {
                for (int j = q.x + 1; M(j, q.y) == 1; ++j)
                    M(j, q.y) = 0;
                for (int j = q.x - 1; M(j, q.y) == 1; --j)
                    M(j, q.y) = 0;
            }
            continue;
        }
        // n counts kept grains only and gives their numbers.
        ++n;
        // Contour pixels become 3 first, so the row scans below can tell the outline from the
        // inside.
        for (const GrainPoint& q : p)
            M(q.x, q.y) = 3;
        // From each contour point the row is scanned left, then right, through codes 1 and 3: a 1
        // becomes 5, and a 0 just past it becomes 1, so the scan carries on into it. Past a
        // contour pixel, a 0 is only taken when the neighbouring rows are marked as each condition
        // sets out. Columns 0 and W - 1 are never taken.
        for (const GrainPoint& q : p) {
            const int x = q.x, y = q.y;
            for (int k = 0;; ++k) {
                const uint8_t v = M(x - k, y);
                if (v != 1 && v != 3)
                    break;
                if (v == 1) {
                    M(x - k, y) = 5;
                    if (x - k - 1 >= 1 && M(x - k - 1, y) == 0)
                        M(x - k - 1, y) = 1;
                } else if (x - k - 1 >= 1 && M(x - k - 1, y) == 0
                    && (M(x - k - 1, y - 1) == 5 || M(x - k - 1, y + 1) == 1)) {
                    M(x - k - 1, y) = 1;
                }
            }
            for (int k = 0;; ++k) {
                const uint8_t v = M(x + k, y);
                if (v != 1 && v != 3)
                    break;
                if (v == 1) {
                    M(x + k, y) = 5;
                    if (M(x + k + 1, y) == 0 && x + k + 1 != W - 1)
                        M(x + k + 1, y) = 1;
                } else if (M(x + k + 1, y) == 0 && x + k + 1 != W - 1
                    && (M(x + k + 1, y - 1) == 5 || M(x + k + 1, y + 1) == 5)) {
                    M(x + k + 1, y) = 1;
                }
            }
        }
        // filled counts the 5 pixels in the run just right of each contour point, up to the first
        // other code.
        long long filled = 0;
        for (int i = int(p.size()) - 1; i >= 0; --i)
            for (int j = p[std::size_t(i)].x + 1; M(j, p[std::size_t(i)].y) == 5; ++j)
                ++filled;
        // The start appears twice in a closed contour, hence size - 1; the 2x2 square gives 0 + 5
        // - 1 = 4, and a lone pixel gives 1.
        const long long area = p.size() == 1 ? 1 : filled + (long long)p.size() - 1;
        // Each contour point is painted in the line colour, and the filled run to its right in the
        // source's own colours.
        for (int i = int(p.size()) - 1; i >= 0; --i) {
            const GrainPoint q = p[std::size_t(i)];
            paintPixel(run.lengthPicture, q.x, q.y, options.lineColour);
            for (int j = q.x + 1; M(j, q.y) == 5; ++j)
                paintPixel(run.lengthPicture, j, q.y, source.colourAt(j, q.y));
        }
        const GrainPoint A = p[std::size_t(trace.a)];
        const GrainPoint B = p[std::size_t(trace.b)];
        // The chord and then the number box go on after the fill, so they cover it.
        drawLine(run.lengthPicture, A.x, A.y, B.x, B.y, options.lineColour);
        drawGrainNumber(run.lengthPicture, A, B, n, options);
        // Grain leaves lightArea at 0.
        run.rows.push_back({ trace.length(), trace.width(), area, trace.perimeter(), 0 });
    }
    return run;
}

/// Groats analysis, literally (with the end on a repeated pair).
inline GrainDirectRun directGroats(
    const Picture& source, int level, int inner, int filter, const DisplayOptions& options)
{
    const int W = source.width();
    const int H = source.height();
    GrainDirectRun run;
    run.lengthPicture = Picture(W, H, PixelFormat::Bit24);
    run.lengthPicture.fillColour(makeColour(255, 255, 255));
    Picture numbers = run.lengthPicture;

    GrainMap map(std::size_t(W), std::vector<uint8_t>(std::size_t(H), 0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x <= W - 2; ++x) {
            const int m = brightness(source, x, y);
            uint8_t v = 0;
            // On black with level 50 and inner 150, brightness 200 gives 2, 100 gives 1 and 40
            // gives 0; on white the limits are 255 - inner and 255 - level.
            if (options.backgroundIsBlack)
                v = m > inner ? 2 : m > level ? 1 : 0;
            else
                v = m < 255 - inner ? 2 : m < 255 - level ? 1 : 0;
            map[std::size_t(x)][std::size_t(y)] = v;
        }
    clearMapFrame(map, W, H);
    auto M = [&](int x, int y) -> uint8_t& { return map[std::size_t(x)][std::size_t(y)]; };

    std::vector<std::vector<GrainPoint>> lists;
    int n = 0;
    int sx = 1, sy = 1;
    // Starts are only value-1 pixels; value-2 pixels are reached by traces and row scans.
    while (findStart(map, W, H, sx, sy)) {
        std::vector<GrainPoint> p { { sx, sy } };
        // Pairs of (pixel, arrival code) met so far in this trace; the start pixel is never
        // entered.
        std::set<std::pair<std::pair<int, int>, int>> seen;
        GrainPoint here { sx, sy };
        int d = 1;
        for (;;) {
            int c = kStart[d];
            bool next = false;
            for (int tries = 0; tries < 8; ++tries) {
                // Any nonzero code is followed, so the outline runs through both brightness
                // levels.
                if (M(here.x + kDirX[c], here.y + kDirY[c]) != 0) {
                    next = true;
                    break;
                }
                c = c == 8 ? 1 : c + 1;
            }
            if (!next)
                break;
            here = { here.x + kDirX[c], here.y + kDirY[c] };
            p.push_back(here);
            d = c;
            // Closing is tested first, so a return to the start ends the trace normally.
            if (here == p.front())
                break;
            // insert reports a pair already present; the point is in p already.
            if (!seen.insert({ { here.x, here.y }, d }).second) {
                run.endedByRepeat = true;
                break;
            }
        }
        const int N = int(p.size());
        // A particle with any point on a frame line is cleared but neither drawn, counted nor
        // numbered.
        bool touches = false;
        for (const GrainPoint& q : p)
            if (q.x == 1 || q.x == W - 2 || q.y == 1 || q.y == H - 2)
                touches = true;
        // The contour is zeroed before the row scans, so each scan stops at the outline.
        for (const GrainPoint& q : p)
            M(q.x, q.y) = 0;
        long long dark = 0, total = 0;
        // Only contours of at least filter points take their inside; a shorter one loses just its
        // contour, and its inside is later found again as new starts.
        if (N >= filter) {
            // take zeroes every scanned pixel. Only for a particle off the frame lines does it
            // also paint code 1 in the dark fill and code 2 in the light fill, copy the source
            // colour into the length picture and count the pixel; dark counts code 1 alone.
            auto take = [&](int x, int y) {
                if (!touches) {
                    if (M(x, y) == 1) {
                        paintPixel(numbers, x, y, options.darkFillColour);
                        ++dark;
                    } else {
                        paintPixel(numbers, x, y, options.lightFillColour);
                    }
                    ++total;
                    paintPixel(run.lengthPicture, x, y, source.colourAt(x, y));
                }
                M(x, y) = 0;
            };
            // The last point is skipped: for a closed contour it repeats the start.
            for (int i = 0; i <= N - 2; ++i) {
                const int x = p[std::size_t(i)].x, y = p[std::size_t(i)].y;
                for (int j = x + 1; M(j, y) == 1 || M(j, y) == 2; ++j)
                    take(j, y);
                for (int j = x - 1; M(j, y) == 1 || M(j, y) == 2; --j)
                    take(j, y);
            }
        }
        for (const GrainPoint& q : p)
            M(q.x, q.y) = 0;
        // Dropped particles keep an empty list, so they get no row and no outline at the end.
        if (touches || N < filter)
            p.clear();
        // A lone point has no pair to measure: its list stays in lists and is outlined at the end,
        // but it gets no number.
        if (!p.empty() && N >= 2) {
            ++n;
            // All pairs, in order of i then j; D starts at -1 so the first pair is always taken,
            // and the strict > keeps the first pair met with the largest diagonal.
            int a = 0, b = 1;
            long long D = -1;
            for (int i = 0; i <= N - 2; ++i)
                for (int j = i + 1; j <= N - 1; ++j)
                    if (boxDiagonal2(p[std::size_t(i)], p[std::size_t(j)]) > D) {
                        D = boxDiagonal2(p[std::size_t(i)], p[std::size_t(j)]);
                        a = i;
                        b = j;
                    }
            const double L = std::sqrt(double(D));
            auto h2 = [&](int m) {
                const long long dA2 = boxDiagonal2(p[std::size_t(a)], p[std::size_t(m)]);
                const long long dB2 = boxDiagonal2(p[std::size_t(b)], p[std::size_t(m)]);
                const double t = double(dA2 + D - dB2) / (2 * L);
                return double(dA2) - t * t;
            };
            // H1 takes the points strictly between a and b, leaving out b - 1; H2 takes b to N - 2
            // and 0 to a - 2, leaving out a - 1 and the last point.
            double H1 = 0, H2 = 0;
            for (int m = a + 1; m <= b - 2; ++m)
                H1 = std::max(H1, h2(m));
            for (int m = b; m <= N - 2; ++m)
                H2 = std::max(H2, h2(m));
            for (int m = 0; m <= a - 2; ++m)
                H2 = std::max(H2, h2(m));
            drawLine(run.lengthPicture, p[std::size_t(a)].x, p[std::size_t(a)].y, p[std::size_t(b)].x,
                p[std::size_t(b)].y, options.lineColour);
            // The number is drawn with its top-left at the start point, which is also the recorded
            // label position.
            drawNumber(numbers, p[0].x, p[0].y, std::to_string(n), options.textColour, options.transparentText);
            run.labelX.push_back(p[0].x);
            run.labelY.push_back(p[0].y);
            // Contour points count once, the last one left out.
            total += N - 1;
            GrainDirectRow row;
            row.length = (long long)std::nearbyint(L);
            row.width = (long long)std::nearbyint(std::sqrt(H1) + std::sqrt(H2));
            row.area = total;
            row.perimeter = DirectKernelContour::stepsAndTurns(p);
            // lightArea is everything not dark, contour points included: with N = 9 around one
            // code-2 pixel, total is 1 + 8 = 9 and lightArea 9.
            row.lightArea = total - dark;
            run.rows.push_back(row);
        }
        lists.push_back(std::move(p));
    }
    // Outlines are painted last in both pictures, over fills, chords and numbers.
    for (const auto& p : lists)
        for (const GrainPoint& q : p) {
            paintPixel(run.lengthPicture, q.x, q.y, options.lineColour);
            paintPixel(numbers, q.x, q.y, options.lineColour);
        }
    // The numbers picture leaves the run converted to 8 bits.
    run.numbersPicture = numbers.toBit8();
    return run;
}

} // namespace sift::test
