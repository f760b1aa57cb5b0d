/*
 * Tests countBran, branRow, branNumber, the field and parameter checks, and runBranEvaluation.
 * countBran splits a 24-bit picture into a grid of cells and counts the scanned pixels, the
 * channel sums and the dark pixels of each cell under four levels. branRow formats those counts as
 * text columns, and runBranEvaluation does the same for a list of files with several workers.
 * literalCounts restates the counting rule pixel by pixel, serving as a reference on random
 * pictures, and a fixture supplies a directory for the file runs.
 */
#include "analysis/bran_evaluation.h"

#include "analysis_fixtures.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <unistd.h>

namespace {

using namespace sift;

Picture colourPicture(int w, int h, Colour fill = makeColour(0, 0, 0))
{
    Picture p(w, h, PixelFormat::Bit24);
    p.fillColour(fill);
    return p;
}

void setPixel(Picture& p, int x, int y, int r, int g, int b)
{
    // Bytes are stored blue, green, red, so the r, g, b arguments are written in reverse.
    uint8_t* px = p.row(y) + 3 * x;
    px[0] = uint8_t(b);
    px[1] = uint8_t(g);
    px[2] = uint8_t(r);
}

BranParams grid(int nx, int ny)
{
    BranParams p;
    p.columns = nx;
    p.rows = ny;
    return p;
}

// The counters as the rule reads: every scanned pixel, its cell found by looking through all cells
// for the one whose column and row ranges hold it.
BranCounts literalCounts(const Picture& pic, const BranParams& p)
{
    const int w = pic.width(), h = pic.height();
    // Cell width and height come from w - 1 and h - 1; for example, 41 x 31 with a 2 x 3 grid
    // gives cw = 20 and ch = 10.
    const int cw = (w - 1) / p.columns, ch = (h - 1) / p.rows;
    BranCounts c;
    c.cells = p.columns * p.rows;
    // The divisor uses w div columns rather than cw; for 100 x 100 with one cell that is 100 · 99
    // = 9900.
    c.divisor = (long long)(w / p.columns) * ch;
    // Rows run up to ch·rows inclusive, one row past the last band, and columns stop at cw·columns
    // - 1. That extra row enters scanned and the sums but lies in no cell.
    for (int y = 0; y <= ch * p.rows; ++y)
        for (int x = 0; x <= cw * p.columns - 1; ++x) {
            const Colour col = pic.colourAt(x, y);
            const int b = colourBlue(col), g = colourGreen(col), r = colourRed(col);
            ++c.scanned;
            c.sumBlue += b;
            c.sumGreen += g;
            c.sumRed += r;
            for (int j = 0; j < p.rows; ++j)
                for (int i = 0; i < p.columns; ++i) {
                    // Column i covers i·cw to (i + 1)·cw - 1, and band j covers the same span of
                    // rows.
                    const bool inside = x >= i * cw && x <= (i + 1) * cw - 1 && y >= j * ch && y <= (j + 1) * ch - 1;
                    if (!inside)
                        continue;
                    // Cells are numbered from 1, left to right along each band, then band by band
                    // downward.
                    const int cell = j * p.columns + i + 1;
                    // All four tests are strict less-than, so a level of 0 never counts a pixel
                    // and 256 always does.
                    if ((b + g + r) / 3 < p.level)
                        ++c.dark[std::size_t(cell - 1)];
                    if (b < p.blueLevel)
                        ++c.darkBlue[std::size_t(cell - 1)];
                    if (g < p.greenLevel)
                        ++c.darkGreen[std::size_t(cell - 1)];
                    if (r < p.redLevel)
                        ++c.darkRed[std::size_t(cell - 1)];
                }
        }
    return c;
}

TEST(BranEvaluation, BlackHundredByHundredPicture)
{
    NullProgress none;
    const auto c = countBran(colourPicture(100, 100), BranParams {}, none);
    ASSERT_TRUE(c);
    // The numbers fit one 99 x 99 cell: 100 scanned rows of 99 pixels give 9900, the cell holds
    // 9801, and the divisor is 100 · 99.
    EXPECT_EQ(c->scanned, 9900);
    EXPECT_EQ(c->dark[0], 9801);
    EXPECT_EQ(c->divisor, 9900);
    // Mean 0 and share 9801 / 9900 = 0.99 in every column; the last argument is the decimal
    // separator.
    const BranRow row = branRow("black.bmp", *c, '.');
    for (const std::string& text : { row.overall, row.red, row.green, row.blue })
        EXPECT_EQ(text, "   0.00 0.990000");
    EXPECT_EQ(branRow("black.bmp", *c, ',').red, "   0,00 0,990000");
}

TEST(BranEvaluation, PictureTooSmallForTheGridIsSkipped)
{
    NullProgress none;
    // 11 div 4 = 2 pixels per column is refused while 12 div 4 = 3 passes, and 8 div 3 = 2 rows
    // fails in the same way.
    EXPECT_FALSE(countBran(colourPicture(11, 50), grid(4, 1), none)); // 11 div 4 = 2
    EXPECT_TRUE(countBran(colourPicture(12, 50), grid(4, 1), none));
    EXPECT_FALSE(countBran(colourPicture(50, 8), grid(1, 3), none));
}

TEST(BranEvaluation, CellsAreNumberedAlongBandsFromTheTop)
{
    // 2 x 3 grid on 41 x 31: cw = 20, ch = 10. Darken one pixel in cell 4 (column 1, band 1) only.
    Picture pic = colourPicture(41, 31, makeColour(255, 255, 255));
    setPixel(pic, 25, 15, 0, 0, 0);
    NullProgress none;
    const auto c = countBran(pic, grid(2, 3), none);
    ASSERT_TRUE(c);
    const BranRow row = branRow("f", *c, '.');
    // One mean and six shares; A = 20 * 10 = 200.
    EXPECT_EQ(row.overall.size(), 7u + 6 * 9u);
    // Pixel (25, 15) lies in columns 20–39 and rows 10–19, which is column 1 of band 1, so it
    // falls in cell 1·2 + 1 + 1 = 4. Only that share is non-zero, at 1/200 = 0.005.
    EXPECT_EQ(row.overall.substr(7), " 0.000000 0.000000 0.000000 0.005000 0.000000 0.000000");
}

TEST(BranEvaluation, LevelZeroCountsNothingAndAboveTwoFiftyFiveEverything)
{
    Picture pic = colourPicture(20, 20, makeColour(255, 255, 255));
    NullProgress none;
    BranParams zero;
    zero.level = zero.blueLevel = zero.greenLevel = zero.redLevel = 0;
    const auto c0 = countBran(colourPicture(20, 20), zero, none);
    // The black picture with every level at 0: no value is below 0, so all four counters stay
    // zero.
    EXPECT_EQ(c0->dark[0] + c0->darkRed[0] + c0->darkGreen[0] + c0->darkBlue[0], 0);
    BranParams all;
    all.level = all.blueLevel = all.greenLevel = all.redLevel = 256;
    const auto c1 = countBran(pic, all, none);
    // On 20 x 20 the single cell is 19 x 19 = 361 pixels. Against the divisor 20 · 19 = 380 that
    // gives the 0.95 share, and white gives a red mean of 255.
    EXPECT_EQ(c1->dark[0], 19 * 19);
    EXPECT_EQ(c1->darkRed[0], 19 * 19);
    EXPECT_EQ(branRow("w", *c1, '.').red, " 255.00 0.950000");
}

TEST(BranEvaluation, ColumnsReportRedAndBlueWithTheirOwnLevels)
{
    Picture pic = colourPicture(10, 10, makeColour(100, 150, 200)); // red 100, green 150, blue 200
    BranParams p;
    p.redLevel = 101; // red counts
    p.greenLevel = 150; // green does not (strict)
    p.blueLevel = 201; // blue counts
    p.level = 150; // (200 + 150 + 100) div 3 = 150: not dark
    NullProgress none;
    const BranRow row = branRow("c", *countBran(pic, p, none), '.');
    // A 10 x 10 picture gives a cell of 81 pixels over a divisor of 90, hence 0.9 wherever the
    // channel counts.
    EXPECT_EQ(row.red, " 100.00 0.900000");
    EXPECT_EQ(row.green, " 150.00 0.000000");
    EXPECT_EQ(row.blue, " 200.00 0.900000");
    EXPECT_EQ(row.overall, " 141.00 0.000000"); // 0.3 * 100 + 0.58 * 150 + 0.12 * 200
}

TEST(BranEvaluation, NumbersAsPrintfWritesThem)
{
    struct Case {
        double v;
        int width, decimals;
        const char* text;
    } cases[] = {
        { 0, 6, 2, "   0.00" },
        { 123.456, 6, 2, " 123.46" },
        { 1234.5, 6, 2, " 1234.50" },
        { 12345.678, 6, 2, " 12345.68" },
        { 0.99, 8, 6, " 0.990000" },
        { 1.0 / 3.0, 8, 6, " 0.333333" },
        { 1.5, 8, 6, " 1.500000" },
    };
    for (const Case& c : cases) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %*.*f", c.width, c.decimals, c.v);
        EXPECT_EQ(branNumber(c.v, c.width, c.decimals, '.'), c.text);
        // The leading space is part of the format, and the width is only a minimum: 1234.50 takes
        // seven characters against width 6.
        EXPECT_EQ(branNumber(c.v, c.width, c.decimals, '.'), buf);
    }
}

TEST(BranEvaluation, InputIsRefusedWithAMessage)
{
    EXPECT_FALSE(parseBranField(""));
    EXPECT_FALSE(parseBranField("12a"));
    // A five-digit value is refused, just like text that is not a number.
    EXPECT_FALSE(parseBranField("99999"));
    // Leading zeros are accepted, so "0170" reads as 170.
    EXPECT_EQ(parseBranField("0170"), 170);
    EXPECT_EQ(branParamsError(BranParams {}), "");
    EXPECT_EQ(branParamsError(grid(0, 1)), kBranZeroCriterion);
    // 9 x 8 = 72 cells is too many, while 8 x 8 = 64 is accepted.
    EXPECT_EQ(branParamsError(grid(9, 8)), kBranTooManyCells);
    EXPECT_EQ(branParamsError(grid(8, 8)), "");
    BranParams big;
    big.level = 10000;
    // A level of 10000 fails with the bad-number message, not a grid message.
    EXPECT_EQ(branParamsError(big), kBranBadNumber);
}

TEST(BranEvaluation, ProgressFollowsTheRowsAndStops)
{
    test::RecordingProgress progress;
    countBran(colourPicture(10, 5), BranParams {}, progress); // ch = 4: rows 0..4
    // The 10 x 5 picture gives ch = 4, so rows 0 to 4 are scanned and progress advances by 25 per
    // row.
    EXPECT_EQ(progress.positions, (std::vector<long> { 0, 25, 50, 75, 100 }));
    test::RecordingProgress stopping(2);
    // A progress that answers stop during the count makes countBran return nothing.
    EXPECT_FALSE(countBran(colourPicture(10, 5), BranParams {}, stopping));
}

TEST(BranEvaluation, FastCountsEqualTheLiteralRuleOnRandomPictures)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 400; ++trial) {
        const int w = std::uniform_int_distribution<int>(3, 60)(rng);
        const int h = std::uniform_int_distribution<int>(3, 60)(rng);
        Picture pic(w, h, PixelFormat::Bit24);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                pic.row(y)[x] = uint8_t(byte(rng));
        BranParams p;
        p.columns = std::uniform_int_distribution<int>(1, 8)(rng);
        p.rows = std::uniform_int_distribution<int>(1, 8)(rng);
        // Levels go up to 300 so that values above 255, where every pixel counts, are covered.
        p.level = std::uniform_int_distribution<int>(0, 300)(rng);
        p.redLevel = std::uniform_int_distribution<int>(0, 300)(rng);
        p.greenLevel = std::uniform_int_distribution<int>(0, 300)(rng);
        p.blueLevel = std::uniform_int_distribution<int>(0, 300)(rng);
        NullProgress none;
        const auto fast = countBran(pic, p, none);
        // Pictures with fewer than 3 pixels per cell column or cell row must be refused.
        if (w / p.columns < 3 || h / p.rows < 3) {
            EXPECT_FALSE(fast);
            continue;
        }
        ASSERT_TRUE(fast);
        EXPECT_EQ(*fast, literalCounts(pic, p)) << w << "x" << h << " grid " << p.columns << "x" << p.rows;
    }
}

class BranRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory name carries the process id, so separate test processes do not share it.
        dir = std::filesystem::temp_directory_path() / ("bran_run_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& name) { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(BranRun, ParallelRowsEqualSequentialRowsAndSkipsAddNoRow)
{
    std::mt19937 rng(5);
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        const int w = std::uniform_int_distribution<int>(20, 120)(rng);
        const int h = std::uniform_int_distribution<int>(20, 120)(rng);
        Picture pic(w, h, PixelFormat::Bit24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                pic.row(y)[x] = uint8_t(rng());
        std::string name = "p";
        name += std::to_string(i);
        name += ".bmp";
        files.push_back(file(name));
        saveBmp(pic, files.back());
    }
    // A 1-bit file is skipped and adds no row.
    saveBmp(test::binaryPicture(40, 40), file("binary.bmp")); // 1 bit: skipped
    files.insert(files.begin() + 3, file("binary.bmp"));
    // 11 div 4 = 2 is below 3, so this file also gives no row.
    saveBmp(colourPicture(11, 40), file("narrow.bmp")); // too narrow for 4 columns
    files.insert(files.begin() + 6, file("narrow.bmp"));
    const BranParams p = grid(4, 2);
    StopToken token;
    NullProgress none;
    const BranRunResult one = runBranEvaluation(files, p, '.', 1, token, none);
    const BranRunResult two = runBranEvaluation(files, p, '.', 2, token, none);
    const BranRunResult four = runBranEvaluation(files, p, '.', 4, token, none);
    EXPECT_EQ(one.outcome, BatchOutcome::Done);
    ASSERT_EQ(one.rows.size(), 12u);
    // A row keeps only the file name, not the full path.
    EXPECT_EQ(one.rows[0].file, "p0.bmp");
    // The row vectors must be equal for 1, 2 and 4 workers.
    EXPECT_EQ(one.rows, two.rows);
    EXPECT_EQ(one.rows, four.rows);
}

TEST_F(BranRun, UnreadableFileEndsTheRunKeepingEarlierRowsAndStopEmptiesTheTable)
{
    saveBmp(colourPicture(30, 30), file("a.bmp"));
    saveBmp(colourPicture(30, 30), file("c.bmp"));
    std::vector<std::string> files { file("a.bmp"), file("missing.bmp"), file("c.bmp") };
    StopToken token;
    NullProgress none;
    for (int workers : { 1, 2 }) {
        const BranRunResult r = runBranEvaluation(files, BranParams {}, '.', workers, token, none);
        EXPECT_EQ(r.outcome, BatchOutcome::Failed);
        // Only the row of a.bmp comes before the missing file; c.bmp adds none for either worker
        // count.
        EXPECT_EQ(r.rows.size(), 1u);
        EXPECT_FALSE(r.error.empty());
    }
    // A stop asked during the second file (the progress answers "stop") drops every row.
    test::RecordingProgress stopAt(40);
    const BranRunResult stopped
        = runBranEvaluation({ file("a.bmp"), file("c.bmp"), file("a.bmp") }, BranParams {}, '.', 1, token, stopAt);
    EXPECT_EQ(stopped.outcome, BatchOutcome::Cancelled);
    EXPECT_TRUE(stopped.rows.empty());
}

} // namespace
