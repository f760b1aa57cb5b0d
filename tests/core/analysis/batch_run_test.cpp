/*
 * Tests runBatch over saved BMP files and the preprocessing steps it uses. A fixture gives each
 * test a fresh temporary directory. Pictures are written there with saveBmp, and their paths go to
 * runBatch. Each test then checks the rows, outcome, error text and callbacks for numbering across
 * files, skipped colour files, stops, unreadable files and equality across worker counts. The
 * brighten, autoContrast and smooth checks compare against worked values, or against literal loops
 * run on random pictures drawn from fixed seeds.
 */
#include "analysis/batch_preprocess.h"
#include "analysis/batch_run.h"

#include "analysis_fixtures.h"
#include "imaging/picture_io.h"

#include <array>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace sift;
namespace fs = std::filesystem;

// Particles of 2 x 2 pixels, `count` of them in a row, on a black 1-bit picture.
Picture flourParticles(int count)
{
    // Particle k covers rows 4 and 5 and columns 4 + 6k up to 5 + 6k + (k % 2), so even k are 2 x
    // 2 and odd k are 3 x 2. With count 3 the picture is 38 x 12, with particles at columns 4–5,
    // 10–12 and 16–17, each kept apart by the 6-pixel pitch.
    Picture p = test::binaryPicture(20 + 6 * count, 12);
    for (int k = 0; k < count; ++k)
        for (int y = 4; y < 6; ++y)
            for (int x = 4 + 6 * k; x < 6 + 6 * k + (k % 2); ++x)
                test::setBit(p, x, y);
    return p;
}

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in the buffer with a unique name and creates that
        // directory, so the buffer must be writable, which pattern.data() provides.
        std::string pattern = (fs::temp_directory_path() / "siftlab-batch-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    // remove_all deletes the directory together with every BMP saved into it.
    void TearDown() override { fs::remove_all(dir); }
    std::string save(const std::string& name, const Picture& p)
    {
        // Returns the full path so it can go straight into a file list.
        saveBmp(p, (dir / name).string());
        return (dir / name).string();
    }
    fs::path dir;
};

TEST_F(BatchRun, RowsAreNumberedAcrossFilesAndAColourFileAddsNone)
{
    // This 24-bit file yields no rows, so the two rows of b.bmp must be numbered 4 and 5,
    // continuing from the 3 of a.bmp.
    Picture colour(40, 20, PixelFormat::Bit24);
    colour.fillColour(makeColour(255, 255, 255));
    const std::vector<std::string> files { save("a.bmp", flourParticles(3)), save("colour.bmp", colour),
        save("b.bmp", flourParticles(2)) };
    StopToken token;
    NullProgress none;
    const BatchResult r = runBatch(files, BatchParams { BatchKind::Flour, 0 }, 1, token, none);
    EXPECT_EQ(r.outcome, BatchOutcome::Done);
    // 3 particles from a.bmp plus 2 from b.bmp.
    ASSERT_EQ(r.rows.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(r.rows[i].number, int64_t(i + 1));
    // The first file's particles are 2 x 2, 3 x 2, 2 x 2; the second file's follow.
    EXPECT_EQ(r.rows[1].perimeter, 7);
    EXPECT_EQ(r.rows[2].perimeter, 5);
    EXPECT_EQ(r.rows[4].perimeter, 7);
}

TEST_F(BatchRun, EachAcceptedFileIsDescribedInFileOrderWhateverTheWorkers)
{
    Picture colour(40, 20, PixelFormat::Bit24);
    colour.fillColour(makeColour(255, 255, 255));
    const Picture a = flourParticles(3);
    const Picture b = flourParticles(2);
    const std::vector<std::string> files { save("a.bmp", a), save("colour.bmp", colour), save("b.bmp", b),
        save("a2.bmp", a) };
    // Index 1, the colour file, is never described; each other file reports its index in the list
    // and its picture size.
    const std::vector<std::array<int, 3>> expected { { 0, a.width(), a.height() }, { 2, b.width(), b.height() },
        { 3, a.width(), a.height() } };
    // With two workers the describe callback must still come in file order, since the expected
    // vector is compared in order.
    for (const int workers : { 1, 2 }) {
        std::vector<std::array<int, 3>> described;
        std::vector<std::size_t> counted;
        StopToken token;
        NullProgress none;
        const BatchResult r = runBatch(
            files, BatchParams { BatchKind::Flour, 0 }, workers, token, none,
            [&](std::size_t number, std::size_t) { counted.push_back(number); },
            [&](std::size_t index, int w, int h) {
                // The counter has reached this file before its picture is described.
                EXPECT_GE(counted.back(), index + 1) << workers;
                described.push_back({ int(index), w, h });
            });
        // 3 + 2 + 3 particles from a.bmp, b.bmp and a2.bmp.
        EXPECT_EQ(r.rows.size(), 8u);
        EXPECT_EQ(described, expected) << workers << " workers";
    }
}

TEST_F(BatchRun, StopDuringTheSecondFileEmptiesTheTable)
{
    const std::vector<std::string> files { save("a.bmp", flourParticles(3)), save("b.bmp", flourParticles(3)) };
    NullProgress none;
    StopToken token;
    // The uninterrupted run sets the baseline of six rows, so a later empty table can only come
    // from the stop.
    const BatchResult full = runBatch(files, BatchParams { BatchKind::Flour, 0 }, 1, token, none);
    ASSERT_EQ(full.rows.size(), 6u);
    // Steps of the first file: 3 scan + 3 measurement + 1 file; the 9th falls in the second file.
    test::RecordingProgress stopAt(9);
    const BatchResult stopped = runBatch(files, BatchParams { BatchKind::Flour, 0 }, 1, token, stopAt);
    // Stopping inside the second file drops the three rows already found in the first, not just
    // the unfinished file.
    EXPECT_EQ(stopped.outcome, BatchOutcome::Cancelled);
    EXPECT_TRUE(stopped.rows.empty());
    // The token is stopped before this run starts, so not even two workers produce a row; this is
    // the token's last use in the test.
    token.requestStop();
    EXPECT_TRUE(runBatch(files, BatchParams { BatchKind::Flour, 0 }, 2, token, none).rows.empty());
}

TEST_F(BatchRun, UnreadableFileEndsTheRunKeepingEarlierRows)
{
    // The middle path is never saved, so reading it fails.
    const std::vector<std::string> files { save("a.bmp", flourParticles(3)), (dir / "missing.bmp").string(),
        save("b.bmp", flourParticles(2)) };
    StopToken token;
    NullProgress none;
    for (int workers : { 1, 2 }) {
        const BatchResult r = runBatch(files, BatchParams { BatchKind::Flour, 0 }, workers, token, none);
        EXPECT_EQ(r.outcome, BatchOutcome::Failed);
        // Only the three particles of a.bmp survive; b.bmp, which comes after the failing file,
        // adds none for either worker count.
        EXPECT_EQ(r.rows.size(), 3u);
        // The error text names the file that failed.
        EXPECT_NE(r.error.find("missing.bmp"), std::string::npos);
    }
}

TEST_F(BatchRun, ParallelTableIsIdenticalToTheSequentialOne)
{
    // A fixed seed makes the 16 pictures, 30–160 wide and 20–120 high, the same on every run.
    std::mt19937 rng(31);
    std::vector<std::string> files;
    for (int i = 0; i < 16; ++i) {
        const int w = std::uniform_int_distribution<int>(30, 160)(rng);
        const int h = std::uniform_int_distribution<int>(20, 120)(rng);
        std::string name = "r"; // in steps: GCC 12 reports a false -Wrestrict for the concatenation
        name += std::to_string(i);
        name += ".bmp";
        files.push_back(save(name, test::randomBinaryPicture(rng, w, h, 0.2)));
    }
    StopToken token;
    NullProgress none;
    const BatchResult one = runBatch(files, BatchParams { BatchKind::Flour, 3 }, 1, token, none);
    // Makes sure the random pictures give enough rows for the comparison to mean something.
    ASSERT_GT(one.rows.size(), 100u);
    for (int workers : { 2, 3, 8 }) {
        const BatchResult many = runBatch(files, BatchParams { BatchKind::Flour, 3 }, workers, token, none);
        // The whole row vectors are compared for 2, 3 and 8 workers.
        EXPECT_EQ(many.rows, one.rows) << workers;
    }
}

Picture greyRamp(int w, int h)
{
    // Each byte is (x + 7y) mod 256, with x as the byte index in the row, so the channels of one
    // pixel differ by one and the ramp wraps; for example, pixel 0 of row 1 is (7, 8, 9).
    Picture p(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            p.row(y)[x] = uint8_t((x + 7 * y) % 256);
    return p;
}

TEST(BatchPreprocess, BrighteningAsTheExamplesSay)
{
    Picture p(4, 1, PixelFormat::Bit24);
    const uint8_t values[] = { 142, 143, 127, 128 };
    for (int x = 0; x < 4; ++x)
        p.row(0)[3 * x] = p.row(0)[3 * x + 1] = p.row(0)[3 * x + 2] = values[x];
    Picture strong = p;
    // For light 100: 142 + (200·142) div 255 = 142 + 111 = 253, while 143 + 112 = 255 reaches the
    // cap. For light 1: (2·127) div 255 = 0 leaves 127, while (2·128) div 255 = 1 gives 129.
    brighten(strong, 100);
    EXPECT_EQ(strong.row(0)[0], 253);
    EXPECT_EQ(strong.row(0)[3], 255);
    Picture weak = p;
    brighten(weak, 1);
    EXPECT_EQ(weak.row(0)[6], 127);
    EXPECT_EQ(weak.row(0)[9], 129);
}

TEST(BatchPreprocess, AutoContrastAndSmoothingAsWritten)
{
    Picture full = greyRamp(300, 3);
    full.row(0)[0] = full.row(0)[1] = full.row(0)[2] = 0;
    full.row(1)[0] = full.row(1)[1] = full.row(1)[2] = 255; // means from 0 to 255
    const Picture before = full;
    // Pixel means already span 0 to 255, so there is nothing to stretch: autoContrast reports
    // false and leaves every byte as it was.
    EXPECT_FALSE(autoContrast(full));
    EXPECT_EQ(full, before);
    Picture flat(5, 5, PixelFormat::Bit24);
    flat.fillColour(makeColour(90, 90, 90));
    // Equal minimum and maximum means, all 90, also give false.
    EXPECT_FALSE(autoContrast(flat));

    std::mt19937 rng(8);
    for (int trial = 0; trial < 50; ++trial) {
        const int w = std::uniform_int_distribution<int>(3, 30)(rng),
                  h = std::uniform_int_distribution<int>(3, 30)(rng);
        Picture p(w, h, PixelFormat::Bit24);
        // Bytes lie in base..base + 120, at most 220, so the largest mean stays below 255 and the
        // stretch always applies.
        const int base = std::uniform_int_distribution<int>(0, 100)(rng);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                p.row(y)[x] = uint8_t(base + std::uniform_int_distribution<int>(0, 120)(rng));
        // Literal auto contrast.
        int lo = 255, hi = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* px = p.row(y) + 3 * x;
                const int m = (px[0] + px[1] + px[2]) / 3;
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            }
        Picture expected = p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x) {
                // Every channel is scaled by the range lo..hi of the pixel means, not by its own
                // range, then rounded and clamped to 0..255.
                const double v = std::nearbyint((double(p.row(y)[x]) - lo) * 255.0 / (hi - lo));
                expected.row(y)[x] = uint8_t(std::clamp(v, 0.0, 255.0));
            }
        Picture fast = p;
        autoContrast(fast);
        ASSERT_EQ(fast, expected);
        // Literal smoothing, three in-place passes.
        Picture smoothed = p;
        // The passes work in place: the pixel above and the pixel to the left have already been
        // replaced in the current pass. smooth must therefore keep the same top-to-bottom,
        // left-to-right order to match, and the border rows and columns keep their values.
        for (int pass = 0; pass < 3; ++pass)
            for (int y = 1; y <= h - 2; ++y)
                for (int x = 1; x <= w - 2; ++x)
                    for (int c = 0; c < 3; ++c)
                        smoothed.row(y)[3 * x + c]
                            = uint8_t((smoothed.row(y - 1)[3 * x + c] + smoothed.row(y + 1)[3 * x + c]
                                          + smoothed.row(y)[3 * (x - 1) + c] + smoothed.row(y)[3 * (x + 1) + c])
                                / 4);
        Picture fastSmooth = p;
        smooth(fastSmooth, 3);
        ASSERT_EQ(fastSmooth, smoothed);
    }
}

} // namespace
