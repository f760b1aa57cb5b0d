#include "analysis/palette_reduction.h"
#include "imaging/digit_font.h"
#include "imaging/draw.h"

#include <gtest/gtest.h>

#include <random>

using namespace sift;

namespace {

constexpr Colour kWhite = makeColour(255, 255, 255);
constexpr Colour kBlack = makeColour(0, 0, 0);
constexpr Colour kBlue = makeColour(0, 0, 255);

std::vector<std::string> art(const Picture& p, int x0, int y0, int w, int h)
{
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int x = x0; x < x0 + w; ++x)
            row += p.colourAt(x, y) == kWhite ? '.' : (p.colourAt(x, y) == kBlack ? '#' : 'o');
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(Drawing, ColourBytesAreBlueGreenRed)
{
    EXPECT_EQ(colourToPixelBytes(makeColour(1, 2, 3)), (PixelBytes { 3, 2, 1 }));
    Picture p = makeWhitePicture(3, 2);
    paintPixel(p, 1, 1, makeColour(10, 20, 30));
    EXPECT_EQ(p.row(1)[3], 30);
    EXPECT_EQ(p.row(1)[5], 10);
    paintPixel(p, 3, 0, kBlack); // outside: ignored
    paintPixel(p, -1, 0, kBlack);
    EXPECT_EQ(p.colourAt(2, 0), kWhite);
}

TEST(Drawing, LineIncludesBothEndsAndIsClipped)
{
    Picture p = makeWhitePicture(6, 4);
    drawLine(p, 0, 0, 5, 2, kBlack);
    EXPECT_EQ(art(p, 0, 0, 6, 4), (std::vector<std::string> { "##....", "..##..", "....##", "......" }));
    Picture q = makeWhitePicture(4, 4);
    drawLine(q, -10, 2, 10, 2, kBlack);
    EXPECT_EQ(art(q, 0, 0, 4, 4), (std::vector<std::string> { "....", "....", "####", "...." }));
}

TEST(Drawing, NumbersHaveAWhiteBoxUnlessTransparent)
{
    Picture p(14, 10, PixelFormat::Bit24);
    fillPicture(p, kBlue);
    drawNumber(p, 1, 0, "10", kBlack, false);
    EXPECT_EQ(numberBox("10").width, 12);
    EXPECT_EQ(numberBox("10").height, kDigitCellHeight);
    EXPECT_EQ(art(p, 0, 0, 14, 10),
        (std::vector<std::string> {
            "o............o",
            "o..#....###..o",
            "o.##...#...#.o",
            "o..#...#..##.o",
            "o..#...#.#.#.o",
            "o..#...##..#.o",
            "o..#...#...#.o",
            "o.###...###..o",
            "o............o",
            "oooooooooooooo",
        }));
    Picture q(8, 10, PixelFormat::Bit24);
    fillPicture(q, kBlue);
    drawNumber(q, 1, 0, "7", kBlack, true);
    EXPECT_EQ(art(q, 0, 0, 8, 3), (std::vector<std::string> { "oooooooo", "o#####oo", "ooooo#oo" }));
}

TEST(Drawing, NumbersAreClippedAtTheEdges)
{
    Picture p = makeWhitePicture(5, 5);
    drawNumber(p, -3, -4, "123", kBlack, false);
    drawNumber(p, 3, 3, "8", kBlack, true);
    EXPECT_EQ(p.colourAt(4, 4), kBlack); // top of the 8: (3 + 1, 3 + 1)
}

TEST(Drawing, PaletteReductionEqualsTheGeneralConversion)
{
    std::mt19937 rng(11);
    for (const int colours : { 1, 3, 256, 257, 2000 }) {
        Picture p(37, 23, PixelFormat::Bit24);
        std::uniform_int_distribution<int> pick(0, colours - 1);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const int c = pick(rng);
                uint8_t* px = p.row(y) + 3 * x;
                px[0] = uint8_t(c);
                px[1] = uint8_t(c >> 8);
                px[2] = uint8_t(c * 7);
            }
        p.setDpi(300, 300);
        EXPECT_EQ(reduceToPalette(p), p.toBit8()) << colours;
    }
    EXPECT_EQ(reduceToPalette(Picture(0, 0, PixelFormat::Bit24)), Picture(0, 0, PixelFormat::Bit24).toBit8());
}
