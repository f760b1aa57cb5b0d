/*
 * Checks the album steps that turn each kept particle of a picture into a square thumbnail: the
 * widened chord and its angle, the crop with its margin, rotation, fixed-point scaling, the drawn
 * number, and the whole particle loop of albumPictures. Besides the hand-worked cases,
 * literalRotation, literalScale and literalAlbum restate the steps directly from their formulas.
 * Seeded random pictures are then compared with the library's output byte for byte, so any change
 * in rounding, order of operations or traversal order shows up. Pixels take three bytes each,
 * stored blue, green, red, as the copy lambda in literalAlbum writes them.
 */
#include "analysis/album.h"
#include "contour_inside.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace sift;

Picture randomPicture(std::mt19937& rng, int w, int h)
{
    // Every byte of each row gets the low byte of a successive mt19937 draw, so with a fixed seed
    // the trials repeat exactly.
    Picture p(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            p.row(y)[x] = uint8_t(rng());
    return p;
}

int channel(const Picture& p, int x, int y, int k)
{
    return p.row(y)[3 * x + k];
}

// The rotation as written: every pixel of the s x s square from the formulas, one channel at a time.
Picture literalRotation(const Picture& c, double theta)
{
    const int cw = c.width(), ch = c.height();
    // s is the crop's diagonal, truncated and made even. A 7 x 16 crop gives sqrt(305) = 17.46,
    // truncated to 17 and lowered to 16, which is the side rotatedSide(7, 16) is expected to
    // return below.
    int s = int(std::trunc(std::sqrt(double(cw * cw + ch * ch))));
    if (s % 2 == 1)
        s -= 1;
    Picture r(s, s, PixelFormat::Bit24);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // u and v are doubled coordinates of the output pixel's centre relative to the
            // square's centre. For even s they are odd integers, so the centre needs no half-pixel
            // fractions.
            const double u = 2 * (x - s / 2.0) + 1, v = 2 * (y - s / 2.0) + 1;
            // Each output pixel is mapped back into the crop by rotating by -theta, undoing the
            // doubling and shifting by (s - cw) / 2. That integer division centres the crop in the
            // square with a whole-pixel offset.
            const double sx = (u * std::cos(-theta) - v * std::sin(-theta) - 1) / 2 + s / 2.0 - (s - cw) / 2;
            const double sy = (u * std::sin(-theta) + v * std::cos(-theta) - 1) / 2 + s / 2.0 - (s - ch) / 2;
            const int ix = int(std::nearbyint(sx)), iy = int(std::nearbyint(sy));
            // An output pixel whose nearest source pixel lies outside the crop is skipped and
            // keeps the value the Picture was constructed with.
            if (!(0 <= ix && ix < cw && 0 <= iy && iy < ch))
                continue;
            // Because ix and iy are rounded rather than floored, fx and fy lie in [-0.5, 0.5]. A
            // negative fraction extrapolates away from the +1 neighbour, and neighbours past the
            // edge are clamped to the last column or row.
            const double fx = sx - ix, fy = sy - iy;
            const int x1 = std::min(ix + 1, cw - 1), y1 = std::min(iy + 1, ch - 1);
            for (int k = 0; k < 3; ++k) {
                const double top = channel(c, ix, iy, k) + fx * (channel(c, x1, iy, k) - channel(c, ix, iy, k));
                const double bottom = channel(c, ix, y1, k) + fx * (channel(c, x1, y1, k) - channel(c, ix, y1, k));
                double value = std::nearbyint(top + fy * (bottom - top));
                // Extrapolation can leave the range 0..255, hence the clamp before the value is
                // stored.
                value = value < 0 ? 0 : value > 255 ? 255 : value;
                r.row(y)[3 * x + k] = uint8_t(value);
            }
        }
    return r;
}

Picture literalScale(const Picture& r, int size)
{
    const int s = r.width();
    Picture q(size, size, PixelFormat::Bit24);
    // Positions are 15-bit fixed point, with 32768 as one pixel. For s = 16 and size = 60, step is
    // 15 × 32768 / 60 = 8192, a quarter pixel. The last row starts at 59 × 8192 = 483328, so y0 =
    // 14 and y1 = 15 stay inside, as they do for any size because Y stays below (s - 1) × 32768.
    const long step = (long(s - 1) * 32768) / size;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            const long Y = row * step, X = col * step;
            const int y0 = int(Y / 32768), y1 = y0 + 1, x0 = int(X / 32768);
            const long fy = Y % 32768, fx = X % 32768;
            // The four weights always add up to exactly 32768, since w00 + w10 = 32768 - fy and
            // w01 + w11 = fy, so the truncating division keeps each channel within 0..255.
            const long w10 = (fx * (32768 - fy)) / 32768, w00 = 32768 - fy - w10;
            const long w11 = (fx * fy) / 32768, w01 = fy - w11;
            for (int k = 0; k < 3; ++k)
                q.row(row)[3 * col + k] = uint8_t((channel(r, x0, y0, k) * w00 + channel(r, x0 + 1, y0, k) * w10
                                                      + channel(r, x0, y1, k) * w01 + channel(r, x0 + 1, y1, k) * w11)
                    / 32768);
        }
    return q;
}

TEST(AlbumGeometry, VerticalChordIsTurnedByTheWidenedAngle)
{
    const std::vector<Point> chord { { 10, 20 }, { 10, 60 } };
    const WideChord c = wideChord(chord);
    // The widened distance adds 1 to each side: dx = 0 + 1 and dy = 40 + 1, giving 1 + 1681 =
    // 1682.
    EXPECT_EQ(c.d, 1682);
    // The angle puts the unwidened vertical difference over the widened length: acos(40 /
    // sqrt(1682)) = acos(0.9753) ≈ 0.2226.
    EXPECT_NEAR(chordAngle(chord[0], chord[1], c.d), 0.2226, 5e-5);
    // Going left and down mirrors the angle; left and up does not.
    EXPECT_NEAR(chordAngle({ 10, 10 }, { 5, 20 }, 6 * 6 + 11 * 11), 2 * M_PI - std::acos(10 / std::sqrt(157.0)), 1e-12);
    EXPECT_NEAR(chordAngle({ 10, 20 }, { 5, 10 }, 157), std::acos(10 / std::sqrt(157.0)), 1e-12);
}

TEST(AlbumGeometry, ChordIsTheFirstWidenedMaximum)
{
    // (0, 1), (0, 3), (1, 2) and (2, 3) all reach 3² + 1² = 10: the first pair in (a, b) order wins.
    const std::vector<Point> points { { 0, 0 }, { 2, 0 }, { 0, 0 }, { 2, 0 } };
    const WideChord c = wideChord(points);
    EXPECT_EQ(c.a, 0u);
    EXPECT_EQ(c.b, 1u);
    EXPECT_EQ(c.d, 10);
}

TEST(AlbumGeometry, OneByTenParticleGivesASevenBySixteenCrop)
{
    Picture extract(30, 30, PixelFormat::Bit24);
    extract.fillColour(makeColour(200, 100, 50));
    std::vector<Point> contour;
    // The contour runs down column 8 from row 5 to row 14 and back up to row 5: 19 points, ending
    // where it started.
    for (int y = 5; y <= 14; ++y)
        contour.push_back({ 8, y });
    for (int y = 13; y >= 5; --y)
        contour.push_back({ 8, y });
    // The crop is the 1 x 10 box plus a 3-pixel margin on every side, so 7 x 16. Crop (3, 3) is
    // extract (8, 5), crop (3, 12) is extract (8, 14), and the margin pixels are black.
    const Picture crop = cropParticle(extract, contour);
    EXPECT_EQ(crop.width(), 7);
    EXPECT_EQ(crop.height(), 16);
    EXPECT_EQ(rotatedSide(crop.width(), crop.height()), 16);
    EXPECT_EQ(crop.colourAt(3, 3), makeColour(200, 100, 50));
    EXPECT_EQ(crop.colourAt(3, 12), makeColour(200, 100, 50));
    EXPECT_EQ(crop.colourAt(2, 3), makeColour(0, 0, 0));
    EXPECT_EQ(crop.colourAt(3, 13), makeColour(0, 0, 0));
    // The box is blacked out in the extract, the rest stays.
    EXPECT_EQ(extract.colourAt(8, 9), makeColour(0, 0, 0));
    EXPECT_EQ(extract.colourAt(9, 9), makeColour(200, 100, 50));
}

TEST(AlbumGeometry, RotationAndScalingEqualTheLiteralFormulas)
{
    std::mt19937 rng(44);
    // Each trial takes a crop of 7 to 40 pixels per side at an angle anywhere in the full turn.
    // The rotation is compared bit for bit with the literal one, and the scaling to a side of 50
    // to 120 likewise.
    for (int trial = 0; trial < 300; ++trial) {
        const int cw = std::uniform_int_distribution<int>(7, 40)(rng);
        const int ch = std::uniform_int_distribution<int>(7, 40)(rng);
        const Picture crop = randomPicture(rng, cw, ch);
        const double theta = std::uniform_real_distribution<double>(0, 2 * M_PI)(rng);
        const Picture rotated = rotateCrop(crop, theta);
        ASSERT_EQ(rotated, literalRotation(crop, theta)) << cw << "x" << ch << " theta " << theta;
        const int size = std::uniform_int_distribution<int>(50, 120)(rng);
        ASSERT_EQ(scaleToSquare(rotated, size), literalScale(rotated, size)) << rotated.width() << " -> " << size;
    }
}

TEST(AlbumGeometry, NumberIsSilverInTheCorner)
{
    Picture q(50, 50, PixelFormat::Bit24);
    // The number 7 goes into the top-left corner. Every silver pixel must lie in columns 1 to 6
    // and at row 1 or below, and more than five of them show that a glyph was drawn.
    drawAlbumNumber(q, 7);
    int silver = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (q.colourAt(x, y) == makeColour(192, 192, 192)) {
                ++silver;
                EXPECT_GE(x, 1);
                EXPECT_GE(y, 1);
                EXPECT_LT(x, 1 + 6);
            }
    EXPECT_GT(silver, 5);
}

// Light rectangles on a black ground, away from the frame.
Picture rectangles(const std::vector<std::array<int, 4>>& boxes, int w = 80, int h = 60)
{
    Picture p(w, h, PixelFormat::Bit24);
    for (const auto& [x0, y0, x1, y1] : boxes)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t* px = p.row(y) + 3 * x;
                // Channel 0 is fixed while channels 1 and 2 follow x and y, so copied pixels
                // differ from place to place and a misplaced copy shows up in the compared
                // pictures.
                px[0] = 200;
                px[1] = uint8_t(100 + x);
                px[2] = uint8_t(50 + y);
            }
    return p;
}

TEST(AlbumParticles, KeptParticlesBecomePicturesFrameTouchingAndShortOnesDoNot)
{
    AlbumParams params;
    params.autoContrast = false;
    params.filter = 8;
    params.size = 60;
    // The boxes are a 10 x 8 rectangle, a 2 x 16 bar, a rectangle starting on column 1 and a 2 x 1
    // bar on row 40.
    Picture p = rectangles({ { 5, 5, 14, 12 }, { 30, 10, 31, 25 }, { 1, 40, 10, 50 }, { 60, 40, 61, 40 } });
    NullProgress none;
    const std::vector<Picture> pictures = albumPictures(p, params, none);
    // The rectangle on column 1 touches the frame; the 2 x 1 bar's contour is 5 points, under F = 8.
    ASSERT_EQ(pictures.size(), 2u);
    for (const Picture& q : pictures) {
        EXPECT_EQ(q.width(), 60);
        EXPECT_EQ(q.height(), 60);
    }
    // With no filter the 2 x 1 bar is kept as well, giving three pictures; the frame-touching
    // rectangle still is not. A fresh picture is built for this second call.
    params.filter = 0;
    Picture again = rectangles({ { 5, 5, 14, 12 }, { 30, 10, 31, 25 }, { 1, 40, 10, 50 }, { 60, 40, 61, 40 } });
    EXPECT_EQ(albumPictures(again, params, none).size(), 3u);
}

} // namespace

namespace {

// The album's particle loop as written, on a plain two-dimensional map: raster scan for a cell of 1,
// the 8-neighbour trace over cells of 1, contour cells to 0 and copied into the extract, every cell of 1
// inside the contour when N >= F (copied unless the particle touches the frame), then a kept
// particle with N >= 2 cut, turned and scaled.
std::vector<Picture> literalAlbum(const Picture& picture, int level, int filter, int size)
{
    const int w = picture.width(), h = picture.height();
    // The map is indexed [x][y], and only columns up to w - 2 are thresholded by their channel
    // mean. The cells on all four edges are then cleared, so every cell of 1 lies at least one
    // cell inside the edge and a lookup at ±1 never leaves the map.
    std::vector<std::vector<int>> map(std::size_t(w), std::vector<int>(std::size_t(h), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x <= w - 2; ++x) {
            const Colour c = picture.colourAt(x, y);
            if ((colourRed(c) + colourGreen(c) + colourBlue(c)) / 3 > level)
                map[std::size_t(x)][std::size_t(y)] = 1;
        }
    for (int y = 0; y < h; ++y)
        map[0][std::size_t(y)] = map[std::size_t(w - 1)][std::size_t(y)] = 0;
    for (int x = 0; x < w; ++x)
        map[std::size_t(x)][0] = map[std::size_t(x)][std::size_t(h - 1)] = 0;
    auto at = [&](int x, int y) -> int& { return map[std::size_t(x)][std::size_t(y)]; };
    Picture extract(w, h, PixelFormat::Bit24);
    auto copy = [&](int x, int y) {
        const Colour c = picture.colourAt(x, y);
        uint8_t* px = extract.row(y) + 3 * x;
        px[0] = colourBlue(c);
        px[1] = colourGreen(c);
        px[2] = colourRed(c);
    };
    // Direction codes 1 to 8 start at up (0, -1) and turn clockwise, with y growing downward; code
    // 0 is unused. startCode gives the code the neighbour search begins with after a step in
    // direction d: after a step up (1), for example, it begins at 8, up-left.
    const int dxs[9] = { 0, 0, 1, 1, 1, 0, -1, -1, -1 }, dys[9] = { 0, -1, -1, 0, 1, 1, 1, 0, -1 };
    const int startCode[9] = { 0, 8, 8, 2, 2, 4, 4, 6, 6 };
    std::vector<Picture> out;
    // The scan resumes at the last start cell. Every earlier cell of 1 has been cleared by then,
    // and clearing the contour keeps the start cell from being found again.
    int sx = 1, sy = 1;
    for (;;) {
        bool found = false;
        for (int y = sy; y <= h - 2 && !found; ++y)
            for (int x = (y == sy ? sx : 1); x <= w - 2 && !found; ++x)
                if (at(x, y) == 1) {
                    sx = x;
                    sy = y;
                    found = true;
                }
        if (!found)
            break;
        std::vector<Point> contour { { sx, sy } };
        int cx = sx, cy = sy, d = 1;
        for (;;) {
            int code = startCode[d], taken = 0;
            // Neighbours are tried clockwise from startCode, wrapping from 8 to 1. An isolated
            // cell finds none, and its contour is that single point.
            for (int tries = 0; tries < 8; ++tries, code = code == 8 ? 1 : code + 1)
                if (at(cx + dxs[code], cy + dys[code]) == 1) {
                    taken = code;
                    break;
                }
            if (!taken)
                break;
            cx += dxs[taken];
            cy += dys[taken];
            d = taken;
            contour.push_back({ cx, cy });
            // The trace ends on its return to the start, so a contour of n >= 2 ends by repeating
            // its first point. The box loop below leaves that point out by stopping at n - 2.
            if (cx == sx && cy == sy)
                break;
        }
        bool touches = false;
        for (const Point& p : contour)
            touches = touches || p.x == 1 || p.x == w - 2 || p.y == 1 || p.y == h - 2;
        for (const Point& p : contour) {
            at(p.x, p.y) = 0;
            copy(p.x, p.y);
        }
        const int n = int(contour.size());
        // Interior cells are cleared only when the contour is long enough. A shorter particle's
        // interior stays 1, and later scans find it as further particles.
        if (n >= filter)
            for (const auto& [x, y] : sift::test::cellsInside(
                     contour, [](const Point& p) { return p.x; }, [](const Point& p) { return p.y; }))
                if (at(x, y) == 1) {
                    at(x, y) = 0;
                    // A frame-touching particle's interior is cleared but not copied into the
                    // extract, although its contour already was.
                    if (!touches)
                        copy(x, y);
                }
        if (touches || n < filter || n < 2)
            continue;
        // Chord over all pairs with widened distances, first strict maximum.
        std::size_t a = 0, b = 1;
        int64_t best = -1;
        for (std::size_t i = 0; i + 1 < contour.size(); ++i)
            for (std::size_t j = i + 1; j < contour.size(); ++j) {
                const int64_t ddx = std::abs(contour[i].x - contour[j].x) + 1;
                const int64_t ddy = std::abs(contour[i].y - contour[j].y) + 1;
                if (ddx * ddx + ddy * ddy > best) {
                    best = ddx * ddx + ddy * ddy;
                    a = i;
                    b = j;
                }
            }
        const Point A = contour[a], B = contour[b];
        // The angle is acos of the unwidened vertical difference over the widened chord length,
        // mirrored to 2π − theta when B lies left of and below A.
        double theta = std::acos(std::abs(B.y - A.y) / std::sqrt(double(best)));
        if (B.x < A.x && A.y < B.y)
            theta = 2 * M_PI - theta;
        int xmin = w, xmax = -1, ymin = h, ymax = -1;
        for (int i = 0; i <= n - 2; ++i) {
            xmin = std::min(xmin, contour[std::size_t(i)].x);
            xmax = std::max(xmax, contour[std::size_t(i)].x);
            ymin = std::min(ymin, contour[std::size_t(i)].y);
            ymax = std::max(ymax, contour[std::size_t(i)].y);
        }
        // The crop is the box plus 3 black pixels on each side, copied from the extract. The box
        // is then blacked out in the extract so that a later particle's crop cannot pick up this
        // particle's pixels.
        Picture crop(xmax - xmin + 7, ymax - ymin + 7, PixelFormat::Bit24);
        for (int y = ymin; y <= ymax; ++y)
            for (int x = xmin; x <= xmax; ++x)
                for (int k = 0; k < 3; ++k) {
                    crop.row(y - ymin + 3)[3 * (x - xmin + 3) + k] = extract.row(y)[3 * x + k];
                    extract.row(y)[3 * x + k] = 0;
                }
        out.push_back(literalScale(literalRotation(crop, theta), size));
    }
    return out;
}

TEST(AlbumParticles, FastLoopEqualsTheLiteralOneOnRandomPictures)
{
    std::mt19937 rng(2026);
    int pictures = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int w = std::uniform_int_distribution<int>(5, 50)(rng);
        const int h = std::uniform_int_distribution<int>(5, 50)(rng);
        Picture p(w, h, PixelFormat::Bit24);
        // Each trial draws its own share of lit pixels, between 0.2 and 0.7.
        std::bernoulli_distribution lit(std::uniform_real_distribution<double>(0.2, 0.7)(rng));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool on = lit(rng);
                for (int k = 0; k < 3; ++k)
                    p.row(y)[3 * x + k] = uint8_t(on ? 60 + rng() % 190 : rng() % 50);
            }
        AlbumParams params;
        params.autoContrast = false;
        params.level = 45;
        params.filter = std::uniform_int_distribution<int>(0, 12)(rng);
        params.size = 50;
        const std::vector<Picture> expected = literalAlbum(p, params.level, params.filter, params.size);
        // albumPictures works on a copy of p.
        Picture copy = p;
        NullProgress none;
        const std::vector<Picture> fast = albumPictures(copy, params, none);
        ASSERT_EQ(fast.size(), expected.size()) << "trial " << trial;
        for (std::size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(fast[i], expected[i]) << "trial " << trial << " picture " << i;
        pictures += int(fast.size());
    }
    // More than 200 pictures over all trials shows that the comparison covered many kept particles
    // rather than mostly empty results.
    EXPECT_GT(pictures, 200);
}

} // namespace
