/*
 * Cuts particles out of a colour picture as square album pictures. albumPictures applies the
 * optional auto contrast, the fixed or automatically chosen level, and the optional separation. It
 * then finds particles one contour at a time in a brightness map, clearing each from the map and
 * copying its pixels into a shared extract picture. A particle that passes the perimeter filter
 * and keeps off the frame is cropped, turned by the angle of its widest chord and scaled to S × S:
 * wideChord → chordAngle → cropParticle → rotateCrop → scaleToSquare. cropParticle blacks out the
 * box it took from extract.
 */
#include "analysis/album.h"

#include "analysis/batch_preprocess.h"
#include "analysis/particle_engine.h"
#include "analysis/particle_map.h"
#include "analysis/particle_separation.h"
#include "imaging/digit_font.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace sift {

namespace {

int roundHalfEven(double v)
{
    // In the default rounding mode, nearbyint rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

void copyPixel(const Picture& from, Picture& to, int x, int y)
{
    const uint8_t* s = from.row(y) + 3 * std::size_t(x);
    uint8_t* d = to.row(y) + 3 * std::size_t(x);
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

} // namespace

// Checks all n(n − 1)/2 pairs. With fewer than two points, the default {0, 0, 0} is returned.
// Example: (0,0) and (3,4) give dx = 4, dy = 5, d = 41.
WideChord wideChord(const std::vector<Point>& p)
{
    WideChord best;
    const std::size_t n = p.size();
    bool any = false;
    for (std::size_t a = 0; a + 1 < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            const int64_t dx = std::abs(int64_t(p[a].x) - p[b].x) + 1;
            const int64_t dy = std::abs(int64_t(p[a].y) - p[b].y) + 1;
            const int64_t d = dx * dx + dy * dy;
            if (!any || d > best.d) {
                best = { a, b, d };
                any = true;
            }
        }
    return best;
}

double chordAngle(Point a, Point b, int64_t d)
{
    // The numerator is the plain |dy|, while d uses the widened deltas, so the ratio stays below 1
    // and θ lies in (0, π/2] before the mirroring. For (0,0) and (3,4), acos(4/√41) ≈ 0.896.
    double theta = std::acos(double(std::abs(int64_t(b.y) - a.y)) / std::sqrt(double(d)));
    if (b.x < a.x && a.y < b.y)
        theta = 2 * std::numbers::pi - theta;
    return theta;
}

Picture cropParticle(Picture& extract, const std::vector<Point>& contour)
{
    // Precondition: the contour is non-empty. The box starts at contour[0], and the loop leaves
    // out the last point.
    int xmin = contour[0].x, xmax = xmin, ymin = contour[0].y, ymax = ymin;
    for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
        xmin = std::min(xmin, contour[i].x);
        xmax = std::max(xmax, contour[i].x);
        ymin = std::min(ymin, contour[i].y);
        ymax = std::max(ymax, contour[i].y);
    }
    // The +7 is the box width (max − min + 1) plus a 3-pixel margin on each side. The margin is
    // the 9-byte, 3-row offset of the copy below.
    Picture crop(xmax - xmin + 7, ymax - ymin + 7, PixelFormat::Bit24);
    const std::size_t bytes = 3 * std::size_t(xmax - xmin + 1);
    for (int y = ymin; y <= ymax; ++y) {
        uint8_t* source = extract.row(y) + 3 * std::size_t(xmin);
        std::copy(source, source + bytes, crop.row(y - ymin + 3) + 9);
        std::fill(source, source + bytes, uint8_t(0));
    }
    return crop;
}

int rotatedSide(int cw, int ch)
{
    const int s = int(std::sqrt(double(cw) * cw + double(ch) * ch));
    // The side is forced even so that half = s / 2 is the exact centre. Example: a 10 × 7 crop
    // gives √149 ≈ 12.2, so s = 12.
    return s % 2 ? s - 1 : s;
}

Picture rotateCrop(const Picture& crop, double theta)
{
    const int cw = crop.width(), ch = crop.height();
    const int s = rotatedSide(cw, ch);
    Picture r(s, s, PixelFormat::Bit24);
    const double c = std::cos(-theta), z = std::sin(-theta);
    const int half = s / 2;
    const int shiftX = (s - cw) / 2, shiftY = (s - ch) / 2;
    for (int y = 0; y < s; ++y) {
        uint8_t* out = r.row(y);
        // Pixel centres are worked in doubled coordinates (odd u and v), so half-pixel centres
        // stay exact. Each output pixel is mapped back into the crop. Pixels that land outside
        // keep their constructed value.
        const double v = 2.0 * (y - half) + 1;
        for (int x = 0; x < s; ++x) {
            const double u = 2.0 * (x - half) + 1;
            const double sx = (u * c - v * z - 1) / 2 + half - shiftX;
            const double sy = (u * z + v * c - 1) / 2 + half - shiftY;
            const int ix = roundHalfEven(sx), iy = roundHalfEven(sy);
            if (ix < 0 || ix >= cw || iy < 0 || iy >= ch)
                continue;
            // fx and fy lie in −0.5 … 0.5. Negative weights extrapolate away from the right and
            // lower neighbours, which is why the result is clamped to 0..255.
            const double fx = sx - ix, fy = sy - iy;
            // At the last column or row, the neighbour is the pixel itself.
            const int x1 = std::min(ix + 1, cw - 1), y1 = std::min(iy + 1, ch - 1);
            const uint8_t* p00 = crop.row(iy) + 3 * ix;
            const uint8_t* p10 = crop.row(iy) + 3 * x1;
            const uint8_t* p01 = crop.row(y1) + 3 * ix;
            const uint8_t* p11 = crop.row(y1) + 3 * x1;
            for (int k = 0; k < 3; ++k) {
                const double top = p00[k] + fx * (p10[k] - p00[k]);
                const double bottom = p01[k] + fx * (p11[k] - p01[k]);
                out[3 * x + k] = uint8_t(std::clamp(roundHalfEven(top + fy * (bottom - top)), 0, 255));
            }
        }
    }
    return r;
}

Picture scaleToSquare(const Picture& r, int size)
{
    Picture q(size, size, PixelFormat::Bit24);
    // The source step is in 15-bit fixed point and uses the width for both axes, so the input must
    // be square. Example: width 12 and size 100 give step 3604. The last X is 99 · 3604 = 356796,
    // so x0 = 10 and x0 + 1 = 11 stays inside. The four weights always sum to 32768.
    const int64_t step = (int64_t(r.width() - 1) * 32768) / size;
    for (int row = 0; row < size; ++row) {
        const int64_t Y = row * step;
        const int y0 = int(Y / 32768), y1 = y0 + 1;
        const int64_t fy = Y % 32768;
        uint8_t* out = q.row(row);
        for (int col = 0; col < size; ++col) {
            const int64_t X = col * step;
            const int x0 = int(X / 32768);
            const int64_t fx = X % 32768;
            const int64_t w10 = (fx * (32768 - fy)) / 32768;
            const int64_t w00 = 32768 - fy - w10;
            const int64_t w11 = (fx * fy) / 32768;
            const int64_t w01 = fy - w11;
            const uint8_t* a = r.row(y0) + 3 * x0;
            const uint8_t* b = r.row(y1) + 3 * x0;
            for (int k = 0; k < 3; ++k)
                out[3 * col + k] = uint8_t((a[k] * w00 + a[3 + k] * w10 + b[k] * w01 + b[3 + k] * w11) / 32768);
        }
    }
    return q;
}

void drawAlbumNumber(Picture& picture, int n)
{
    // The digits start at (1, 1). Glyph pixels outside the picture are skipped.
    forEachGlyphPixel(1, 1, std::to_string(n), [&](int x, int y) {
        if (x >= 0 && x < picture.width() && y >= 0 && y < picture.height()) {
            uint8_t* p = picture.row(y) + 3 * std::size_t(x);
            p[0] = p[1] = p[2] = 192;
        }
    });
}

std::vector<Picture> albumPictures(
    Picture& picture, const AlbumParams& params, Progress& progress, std::optional<int>* chosenLevel)
{
    ProgressRun run(progress, 100);
    std::vector<Picture> out;
    const int w = picture.width(), h = picture.height();
    if (params.autoContrast)
        autoContrast(picture);
    int level = params.level;
    if (params.autoMethod) {
        // With no level from the histogram, the empty list is returned before anything else is
        // done.
        const std::optional<int> chosen = autoLevel(picture, *params.autoMethod);
        if (chosenLevel)
            *chosenLevel = chosen;
        if (!chosen)
            return out;
        level = *chosen;
    }
    if (params.separate)
        separateTouching(picture, true, level);
    ParticleMap map = ParticleMap::fromBrightness(picture, level, true);
    Picture extract(w, h, PixelFormat::Bit24);
    std::vector<Point> contour;
    scan_detail::InsideSegments inside;
    int sx = 1, sy = 1;
    // Each contour's pixels are zeroed in the map, so findNext never returns the same contour
    // again.
    while (map.findNext(sx, sy)) {
        const Point start { sx, sy };
        traceContour(map, start, TraceTest::One, contour);
        bool touches = false;
        for (const Point& p : contour) {
            // A particle with a contour pixel on row or column 1, or on w − 2 or h − 2, counts as
            // touching the frame and gets no album picture.
            touches = touches || p.x == 1 || p.x == w - 2 || p.y == 1 || p.y == h - 2;
            map.at(p.x, p.y) = 0;
            copyPixel(picture, extract, p.x, p.y);
        }
        const std::size_t n = contour.size();
        if (n >= std::size_t(params.filter)) {
            // Every particle pixel inside the contour (holes stay out), so that no part of the particle
            // comes back as a picture of its own.
            inside.forEach(contour, [&](int y, int x0, int x1) {
                for (int x = x0; x <= x1; ++x)
                    if (map.at(x, y) == 1) {
                        map.at(x, y) = 0;
                        // A frame-touching particle's inside is cleared from the map but not
                        // copied into extract, so only its contour pixels reach extract.
                        if (!touches)
                            copyPixel(picture, extract, x, y);
                    }
            });
        }
        // The n >= 2 test makes sure wideChord has a pair to pick from.
        if (!touches && n >= std::size_t(params.filter) && n >= 2) {
            const WideChord chord = wideChord(contour);
            const double theta = chordAngle(contour[chord.a], contour[chord.b], chord.d);
            const Picture crop = cropParticle(extract, contour);
            out.push_back(scaleToSquare(rotateCrop(crop, theta), params.size));
        }
        // Progress is the share of rows passed by the search; for example, sy = 250 with h = 1000
        // reports 25.
        if (!progress.step(roundHalfEven(100.0 * sy / h)))
            break;
    }
    return out;
}

} // namespace sift
