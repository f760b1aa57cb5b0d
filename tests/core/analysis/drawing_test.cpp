/*
 * Checks the drawing helpers on small pictures: the blue-green-red byte order of 24-bit pixels,
 * clipping of pixels, lines and numbers, and the shape of digit glyphs with and without their
 * white box. It also checks that an IndexedCanvas given the same operations as a 24-bit picture
 * finishes equal to that picture reduced to 8 bits. art turns a region into strings: '.' for
 * white, '#' for black and 'o' for any other colour.
 */
#include "imaging/digit_font.h"
#include "imaging/draw.h"
#include "imaging/draw_indexed.h"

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
    // makeColour takes red, green and blue, and the pixel bytes come out in reverse order.
    EXPECT_EQ(colourToPixelBytes(makeColour(1, 2, 3)), (PixelBytes { 3, 2, 1 }));
    Picture p = makeWhitePicture(3, 2);
    paintPixel(p, 1, 1, makeColour(10, 20, 30));
    // Pixel 1 starts at byte 3, so byte 3 holds blue (30) and byte 5 holds red (10).
    EXPECT_EQ(p.row(1)[3], 30);
    EXPECT_EQ(p.row(1)[5], 10);
    // x = 3 equals the width, so this pixel is outside, just as x = -1 is.
    paintPixel(p, 3, 0, kBlack); // outside: ignored
    paintPixel(p, -1, 0, kBlack);
    EXPECT_EQ(p.colourAt(2, 0), kWhite);
}

TEST(Drawing, LineIncludesBothEndsAndIsClipped)
{
    Picture p = makeWhitePicture(6, 4);
    drawLine(p, 0, 0, 5, 2, kBlack);
    // Both ends, (0, 0) and (5, 2), are drawn, and each row gets two pixels.
    EXPECT_EQ(art(p, 0, 0, 6, 4), (std::vector<std::string> { "##....", "..##..", "....##", "......" }));
    Picture q = makeWhitePicture(4, 4);
    // Endpoints far outside are clipped, but the whole visible span of the row is still drawn.
    drawLine(q, -10, 2, 10, 2, kBlack);
    EXPECT_EQ(art(q, 0, 0, 4, 4), (std::vector<std::string> { "....", "....", "####", "...." }));
}

TEST(Drawing, NumbersHaveAWhiteBoxUnlessTransparent)
{
    Picture p(14, 10, PixelFormat::Bit24);
    fillPicture(p, kBlue);
    // The box starts at (1, 0) and is white under the glyphs; column 0, column 13 and the row
    // below the box stay blue.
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
    // With transparent text only glyph pixels change and the rest stays blue. The 7's top stroke
    // lies on row 1 and starts at x = 1.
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

TEST(Drawing, IndexedCanvasEqualsDrawingInColourAndReducing)
{
    // The same random lines, numbers, pixels and runs drawn into a 24-bit picture and into a canvas:
    // the finished canvas must be the 24-bit picture reduced to 8 bits, palette order included.
    std::mt19937 rng(11);
    // Black is listed twice, so it is picked more often and requested through slot repeatedly.
    const Colour colours[] = { makeColour(255, 0, 0), makeColour(0, 0, 0), makeColour(10, 200, 30),
        makeColour(255, 255, 255), makeColour(0, 0, 0) };
    for (int round = 0; round < 200; ++round) {
        const int w = std::uniform_int_distribution<int>(1, 40)(rng);
        const int h = std::uniform_int_distribution<int>(1, 30)(rng);
        Picture picture = makeWhitePicture(w, h);
        IndexedCanvas canvas(w, h, kWhite);
        // Coordinates reach 10 past each edge, so lines and numbers get clipped.
        std::uniform_int_distribution<int> x(-10, w + 10);
        std::uniform_int_distribution<int> y(-10, h + 10);
        const int operations = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int i = 0; i < operations; ++i) {
            const Colour c = colours[std::uniform_int_distribution<int>(0, 4)(rng)];
            // The slot is requested before each operation, whichever operation is then chosen.
            const uint8_t slot = canvas.slot(c);
            switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0: {
                const int x0 = x(rng), y0 = y(rng), x1 = x(rng), y1 = y(rng);
                drawLine(picture, x0, y0, x1, y1, c);
                canvas.line(x0, y0, x1, y1, slot);
                break;
            }
            case 1: {
                const int x0 = x(rng), y0 = y(rng);
                const bool transparent = std::bernoulli_distribution(0.5)(rng);
                const std::string text = std::to_string(std::uniform_int_distribution<int>(0, 99999)(rng));
                drawNumber(picture, x0, y0, text, c, transparent);
                // The box behind non-transparent text uses the white slot, which is passed in
                // separately.
                canvas.number(x0, y0, text, slot, transparent, canvas.slot(kWhite));
                break;
            }
            default: {
                // Pixels are placed only inside the picture, unlike lines and numbers.
                const int px = std::uniform_int_distribution<int>(0, w - 1)(rng);
                const int py = std::uniform_int_distribution<int>(0, h - 1)(rng);
                paintPixel(picture, px, py, c);
                canvas.put(px, py, slot);
                break;
            }
            }
        }
        // A failure stops the test and names the round, which can be replayed from seed 11.
        ASSERT_EQ(canvas.finish(), picture.toBit8()) << "round " << round;
    }
    // A 0 x 0 canvas must finish equal to an empty 24-bit picture reduced to 8 bits.
    IndexedCanvas empty(0, 0, kWhite);
    EXPECT_EQ(empty.finish(), Picture(0, 0, PixelFormat::Bit24).toBit8());
}
