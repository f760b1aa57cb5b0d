#include "analysis/album.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace sift;

Picture randomPicture(std::mt19937& rng, int w, int h)
{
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
    int s = int(std::trunc(std::sqrt(double(cw * cw + ch * ch))));
    if (s % 2 == 1)
        s -= 1;
    Picture r(s, s, PixelFormat::Bit24);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double u = 2 * (x - s / 2.0) + 1, v = 2 * (y - s / 2.0) + 1;
            const double sx = (u * std::cos(-theta) - v * std::sin(-theta) - 1) / 2 + s / 2.0 - (s - cw) / 2;
            const double sy = (u * std::sin(-theta) + v * std::cos(-theta) - 1) / 2 + s / 2.0 - (s - ch) / 2;
            const int ix = int(std::nearbyint(sx)), iy = int(std::nearbyint(sy));
            if (!(0 <= ix && ix < cw && 0 <= iy && iy < ch))
                continue;
            const double fx = sx - ix, fy = sy - iy;
            const int x1 = std::min(ix + 1, cw - 1), y1 = std::min(iy + 1, ch - 1);
            for (int k = 0; k < 3; ++k) {
                const double top = channel(c, ix, iy, k) + fx * (channel(c, x1, iy, k) - channel(c, ix, iy, k));
                const double bottom = channel(c, ix, y1, k) + fx * (channel(c, x1, y1, k) - channel(c, ix, y1, k));
                double value = std::nearbyint(top + fy * (bottom - top));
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
    const long step = (long(s - 1) * 32768) / size;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            const long Y = row * step, X = col * step;
            const int y0 = int(Y / 32768), y1 = y0 + 1, x0 = int(X / 32768);
            const long fy = Y % 32768, fx = X % 32768;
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
    EXPECT_EQ(c.d, 1682);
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
    for (int y = 5; y <= 14; ++y)
        contour.push_back({ 8, y });
    for (int y = 13; y >= 5; --y)
        contour.push_back({ 8, y });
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
    Picture p = rectangles({ { 5, 5, 14, 12 }, { 30, 10, 31, 25 }, { 1, 40, 10, 50 }, { 60, 40, 61, 40 } });
    NullProgress none;
    const std::vector<Picture> pictures = albumPictures(p, params, none);
    // The rectangle on column 1 touches the frame; the 2 x 1 bar's contour is 5 points, under F = 8.
    ASSERT_EQ(pictures.size(), 2u);
    for (const Picture& q : pictures) {
        EXPECT_EQ(q.width(), 60);
        EXPECT_EQ(q.height(), 60);
    }
    params.filter = 0;
    Picture again = rectangles({ { 5, 5, 14, 12 }, { 30, 10, 31, 25 }, { 1, 40, 10, 50 }, { 60, 40, 61, 40 } });
    EXPECT_EQ(albumPictures(again, params, none).size(), 3u);
}

} // namespace
