#include "analysis/batch_preprocess.h"
#include "analysis/batch_run.h"

#include "analysis_fixtures.h"
#include "batch_direct.h"
#include "grain_fixtures.h"
#include "imaging/picture_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace sift::test {
namespace {

namespace fs = std::filesystem;

std::vector<BatchDirectRow> asDirect(const ParticleRows& rows)
{
    std::vector<BatchDirectRow> out;
    for (const ParticleMeasure& r : rows)
        out.push_back({ r.length, r.width, r.area, r.perimeter, r.lightArea.value_or(0) });
    return out;
}

BatchParams plain(BatchKind kind, int filter = 0)
{
    BatchParams params = defaultBatchParams(kind);
    params.filter = filter;
    params.autoContrast = false; // keeps the art's grey levels as they are
    return params;
}

ParticleRows rowsOf(Picture picture, const BatchParams& params)
{
    NullProgress none;
    std::optional<ParticleRows> rows = colourBatchRows(picture, params, none);
    EXPECT_TRUE(rows.has_value());
    return rows.value_or(ParticleRows {});
}

TEST(ColourBatch, ExamplesOfTheVariantEngine)
{
    struct Case {
        const char* what;
        BatchKind kind;
        std::vector<std::string> art;
        int left;
        std::vector<BatchDirectRow> rows;
    };
    const std::vector<Case> cases {
        // Contour (0,0) (1,0) (2,0) (2,1) (2,2) (1,2) (0,2) (0,1) (0,0): chord (0,0)-(2,2), D = 18; the
        // centre is the one filled pixel, area 1 + 9 - 1; 8 steps and 4 turns.
        { "grain 3 x 3", BatchKind::Grain, { "###", "###", "###" }, 4, { { 4, 5, 9, 12, 0 } } },
        { "grain, dark pixels are particle pixels too", BatchKind::Grain, { "ddd", "d#d", "ddd" }, 4,
            { { 4, 5, 9, 12, 0 } } },
        // The contour points count as light; the light centre is not dark.
        { "groats, light centre", BatchKind::Groats, { "ddd", "d#d", "ddd" }, 4, { { 4, 5, 9, 12, 9 } } },
        { "groats, no light interior: N - 1", BatchKind::Groats, { "ddd", "ddd", "ddd" }, 4, { { 4, 5, 9, 12, 8 } } },
        { "groats, only light pixels: never found", BatchKind::Groats, { "###", "###", "###" }, 4, {} },
        { "groats, a light top-left pixel: starts at the first dark one", BatchKind::Groats, { "#dd", "ddd", "ddd" }, 4,
            { { 4, 5, 9, 13, 8 } } },
        // The picture is 14 wide: column 12 is the frame line W - 2.
        { "grain touching column W - 2", BatchKind::Grain, { "###", "###", "###" }, 10, {} },
        { "grain next to column W - 2", BatchKind::Grain, { "###", "###", "###" }, 9, { { 4, 5, 9, 12, 0 } } },
        { "a lone pixel gives no row", BatchKind::Grain, { "#" }, 4, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture p = colourPicture(14, 10, c.art, c.left, 3);
        EXPECT_EQ(asDirect(rowsOf(p, plain(c.kind))), c.rows);
        Picture copy = p;
        EXPECT_EQ(directColourBatch(copy, plain(c.kind)).rows, c.rows);
    }
}

// Two holes in one row, one beside the outline, hid the object pixels between them from the runs that
// start at the contour, and those came back as a particle of their own. The fill takes every object
// pixel inside the contour; the holes stay out of the area.
TEST(ColourBatch, ObjectPixelsBetweenHolesBelongToTheParticle)
{
    const std::vector<std::string> solid(5, "########");
    std::vector<std::string> holed = solid;
    holed[2] = "#.##.###";
    const ParticleRows whole = rowsOf(colourPicture(14, 10, solid, 4, 3), plain(BatchKind::Grain));
    ASSERT_EQ(whole.size(), 1u);
    std::vector<BatchDirectRow> expected = asDirect(whole);
    expected[0].area -= 2;
    const Picture p = colourPicture(14, 10, holed, 4, 3);
    EXPECT_EQ(asDirect(rowsOf(p, plain(BatchKind::Grain))), expected);
    Picture copy = p;
    EXPECT_EQ(directColourBatch(copy, plain(BatchKind::Grain)).rows, expected);
}

TEST(ColourBatch, GroatsTraceAroundALightLoopEnds)
{
    // The dark pixel starts a trace that walks into the loop of light pixels above it and would circle
    // it for ever without coming back to the start.
    const std::vector<std::string> art = { "...L.....", "...L.L...", "...L..L..", "..L.L.L..", "...Ld.L.." };
    const Picture p = colourPicture(16, 12, art, 3, 3);
    BatchParams params = plain(BatchKind::Groats);
    Picture copy = p;
    const BatchDirectRun direct = directColourBatch(copy, params);
    EXPECT_EQ(direct.tracesEndedByRepeat, 1);
    ASSERT_EQ(direct.rows.size(), 1u);
    EXPECT_EQ(asDirect(rowsOf(p, params)), direct.rows);

    // The same through the whole batch, with the window's defaults but auto contrast (which would
    // turn the dark pixel light), from a file.
    std::string pattern = (fs::temp_directory_path() / "siftlab-loop-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    const std::string file = (dir / "loop.bmp").string();
    saveBmp(p, file);
    params.filter = BatchParams::kDefaultFilter;
    StopToken token;
    NullProgress none;
    const BatchResult r = runBatch({ file, file }, params, 2, token, none);
    fs::remove_all(dir);
    EXPECT_EQ(r.outcome, BatchOutcome::Done);
    // A filter of 20 drops the contour when it is shorter.
    Picture again = p;
    const BatchDirectRun filtered = directColourBatch(again, params);
    std::vector<BatchDirectRow> twice = filtered.rows;
    twice.insert(twice.end(), filtered.rows.begin(), filtered.rows.end());
    EXPECT_EQ(asDirect(r.rows), twice);
}

TEST(ColourBatch, ALongContourThatComesBackIsThePlainTrace)
{
    // A comb of light teeth on a dark spine: a contour of about 70 000 points, over which the repeat
    // search saves its state some sixteen times without meeting it again; it comes back to its start.
    const int teeth = 1200;
    ParticleMap map(3 * teeth + 6, 34);
    for (int x = 2; x < 3 * teeth + 3; ++x)
        map.at(x, 30) = 1;
    for (int t = 0; t < teeth; ++t)
        for (int y = 2; y < 30; ++y)
            map.at(3 + 3 * t, y) = 2;
    int sx = 1;
    int sy = 1;
    ASSERT_TRUE(map.findNextOne(sx, sy));
    std::vector<Point> plain;
    std::vector<Point> remembering;
    traceContour(map, { sx, sy }, TraceTest::NonZero, plain);
    EXPECT_FALSE(traceContour(map, { sx, sy }, TraceTest::NonZero, TraceEnd::BackAtStartOrRepeat, remembering));
    EXPECT_GT(plain.size(), std::size_t(1) << 16);
    EXPECT_EQ(plain.back(), plain.front());
    EXPECT_EQ(remembering, plain);
}

// The fast batch against the literal one on random pictures, parameters and preprocessing.
TEST(ColourBatch, SameRowsAsTheLiteralBatchOnRandomPictures)
{
    std::mt19937 rng(2024);
    int rows = 0;
    int repeats = 0;
    int stretched = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const int w = std::uniform_int_distribution<int>(3, 48)(rng);
        const int h = std::uniform_int_distribution<int>(3, 48)(rng);
        const Picture p = randomColourPicture(rng, w, h);
        BatchParams params = defaultBatchParams(trial % 2 ? BatchKind::Groats : BatchKind::Grain);
        params.level = std::uniform_int_distribution<int>(0, 200)(rng);
        params.inner = std::uniform_int_distribution<int>(params.level + 1, 255)(rng);
        params.filter = std::uniform_int_distribution<int>(0, 25)(rng);
        params.autoContrast = std::bernoulli_distribution(0.5)(rng);
        params.brighten = std::bernoulli_distribution(0.3)(rng);
        params.light = std::uniform_int_distribution<int>(1, 100)(rng);
        params.smooth = std::bernoulli_distribution(0.3)(rng);
        params.smoothPasses = std::uniform_int_distribution<int>(1, 3)(rng);
        SCOPED_TRACE("trial " + std::to_string(trial));
        Picture slow = p;
        const BatchDirectRun direct = directColourBatch(slow, params);
        Picture fast = p;
        NullProgress none;
        const auto measured = colourBatchRows(fast, params, none);
        ASSERT_TRUE(measured);
        ASSERT_EQ(asDirect(*measured), direct.rows);
        if (params.smooth) {
            ASSERT_TRUE(fast == slow); // the preprocessing too, where the picture itself is changed
        }
        for (std::size_t i = 0; i < measured->size(); ++i) {
            EXPECT_EQ((*measured)[i].number, int64_t(i + 1));
            EXPECT_EQ((*measured)[i].lightArea.has_value(), params.kind == BatchKind::Groats);
        }
        rows += int(direct.rows.size());
        repeats += direct.tracesEndedByRepeat;
        stretched += params.autoContrast && autoContrastTable(p).has_value();
    }
    // The cases cover what they are meant to.
    EXPECT_GT(rows, 300);
    EXPECT_GT(repeats, 0);
    EXPECT_GT(stretched, 50);
}

class ColourBatchFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-colour-batch-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string bmp(const std::string& name, const Picture& p)
    {
        const std::string path = (dir / name).string();
        saveBmp(p, path);
        return path;
    }
    fs::path dir;
};

// n 3 x 3 kernels in a row, dark with a light centre.
Picture kernels(int n)
{
    std::vector<std::string> art(3, "");
    for (int k = 0; k < n; ++k) {
        art[0] += "ddd..";
        art[1] += "d#d..";
        art[2] += "ddd..";
    }
    return colourPicture(10 + 5 * n, 10, art, 3, 3);
}

TEST_F(ColourBatchFiles, RowsRunOnAcrossFilesAndOtherDepthsAddNone)
{
    Picture bit1(30, 30, PixelFormat::Bit1);
    const std::vector<std::string> files { bmp("a.bmp", kernels(3)), bmp("one-bit.bmp", bit1),
        bmp("b.bmp", kernels(2)) };
    for (BatchKind kind : { BatchKind::Grain, BatchKind::Groats }) {
        StopToken token;
        NullProgress none;
        std::vector<std::pair<std::size_t, std::size_t>> counted;
        BatchParams params = defaultBatchParams(kind);
        params.filter = 9; // the kernels' contours have 9 points
        params.autoContrast = false; // it would turn the dark pixels light
        const BatchResult r = runBatch(files, params, 1, token, none,
            [&](std::size_t number, std::size_t count) { counted.emplace_back(number, count); });
        EXPECT_EQ(r.outcome, BatchOutcome::Done);
        ASSERT_EQ(r.rows.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(r.rows[i].number, int64_t(i + 1));
            EXPECT_EQ(r.rows[i].area, 9);
        }
        const std::vector<std::pair<std::size_t, std::size_t>> expected { { 1, 3 }, { 2, 3 }, { 3, 3 } };
        EXPECT_EQ(counted, expected);
    }
}

TEST_F(ColourBatchFiles, StopDuringTheSecondFileEmptiesTheTable)
{
    const std::vector<std::string> files { bmp("a.bmp", kernels(3)), bmp("b.bmp", kernels(2)) };
    for (int workers : { 1, 2 }) {
        StopToken token;
        NullProgress none;
        BatchParams params = defaultBatchParams(BatchKind::Grain);
        params.filter = 0;
        const BatchResult r = runBatch(files, params, workers, token, none, [&](std::size_t number, std::size_t) {
            if (number == 2)
                token.requestStop();
        });
        EXPECT_EQ(r.outcome, BatchOutcome::Cancelled);
        EXPECT_TRUE(r.rows.empty());
    }
}

TEST_F(ColourBatchFiles, ParallelTableIsIdenticalToTheSequentialOne)
{
    std::mt19937 rng(77);
    std::vector<std::string> files;
    for (int i = 0; i < 14; ++i) {
        const int w = std::uniform_int_distribution<int>(40, 200)(rng);
        const int h = std::uniform_int_distribution<int>(30, 150)(rng);
        Picture p = randomColourPicture(rng, w, h);
        std::string name = "r";
        name += std::to_string(i);
        if (i % 5 == 3) {
            name += ".jpg";
            saveJpeg(p, (dir / name).string(), 90);
            files.push_back((dir / name).string());
        } else {
            name += ".bmp";
            files.push_back(bmp(name, i % 5 == 4 ? p.toBit8() : p));
        }
    }
    for (BatchKind kind : { BatchKind::Grain, BatchKind::Groats }) {
        BatchParams params = defaultBatchParams(kind);
        params.filter = 4;
        params.smooth = kind == BatchKind::Groats;
        StopToken token;
        NullProgress none;
        const BatchResult one = runBatch(files, params, 1, token, none);
        ASSERT_EQ(one.outcome, BatchOutcome::Done);
        ASSERT_GT(one.rows.size(), 50u);
        for (int workers : { 2, 3, 8 }) {
            const BatchResult many = runBatch(files, params, workers, token, none);
            EXPECT_EQ(many.rows, one.rows) << workers;
        }
    }
}

// A 24-bit BMP is analysed in the buffer it was read into, without a decoded copy: the same rows as
// the decoded picture gives, bottom-up or top-down, whatever the row padding.
TEST_F(ColourBatchFiles, PicturesReadInPlaceGiveTheRowsOfTheDecodedPicture)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 12; ++trial) {
        const int w = std::uniform_int_distribution<int>(20, 90)(rng);
        const int h = std::uniform_int_distribution<int>(20, 90)(rng);
        const Picture p = randomColourPicture(rng, w, h);
        std::vector<uint8_t> bytes = encodeBmp(p);
        if (trial % 2) {
            // The same picture stored top-down: a negative height and the rows in the other order.
            const std::size_t offset = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | std::size_t(bytes[13]) << 24;
            const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
            std::vector<uint8_t> flipped = bytes;
            for (int y = 0; y < h; ++y)
                std::copy_n(bytes.begin() + std::ptrdiff_t(offset + stride * std::size_t(y)), stride,
                    flipped.begin() + std::ptrdiff_t(offset + stride * std::size_t(h - 1 - y)));
            const uint32_t negative = uint32_t(-h);
            for (int i = 0; i < 4; ++i)
                flipped[std::size_t(22 + i)] = uint8_t(negative >> (8 * i));
            bytes = flipped;
        }
        const std::string file = (dir / "in-place.bmp").string();
        writeFileBytes(file, bytes);
        ASSERT_EQ(loadPicture(file), p);
        for (BatchKind kind : { BatchKind::Grain, BatchKind::Groats }) {
            BatchParams params = defaultBatchParams(kind);
            params.filter = 3;
            params.brighten = trial % 3 == 0;
            params.light = 20;
            StopToken token;
            NullProgress none;
            const BatchResult inPlace = runBatch({ file }, params, 1, token, none);
            Picture decoded = loadPicture(file);
            EXPECT_EQ(inPlace.rows, rowsOf(decoded, params)) << trial;
        }
    }
}

TEST(FilesProgress, SeveralWorkersMoveTheBarWithinFiles)
{
    RecordingProgress parent;
    StopCheck never = [] { return false; };
    FilesProgress bar(parent, 4, true);
    FilesProgress::File second(bar, 1, never);
    FilesProgress::File third(bar, 2, never);
    second.begin(200);
    third.begin(10);
    EXPECT_TRUE(second.step(100)); // half of a quarter
    EXPECT_TRUE(third.step(10)); // all of a quarter
    EXPECT_TRUE(parent.positions.empty()); // workers never call the parent
    bar.report();
    bar.report(); // unchanged: not shown again
    bar.fileDone(0);
    const std::vector<long> expected { 37, 62 };
    EXPECT_EQ(parent.positions, expected);

    // The parent's "stop" reaches the files' work.
    RecordingProgress stopping(1);
    FilesProgress stopped(stopping, 2, true);
    FilesProgress::File file(stopped, 0, never);
    file.begin(10);
    EXPECT_TRUE(file.step(5));
    stopped.report();
    EXPECT_TRUE(stopped.stopAsked());
    EXPECT_FALSE(file.step(6));
}

} // namespace
} // namespace sift::test
