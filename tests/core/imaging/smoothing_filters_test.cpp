/*
 * Checks linearFilter and the median filters against reference engines written out here, over many
 * seeded random pictures and a few hand-traced cases. directLinearPass and directMedian apply one
 * window at a time, in place and in the same order as the filters, so the results must match byte
 * for byte. That includes the effect of neighbours that were already rewritten. randomColour,
 * randomTwoLevel and randomBits make the pictures. CountingProgress records the begin, step and
 * end calls, demands steps that go up one at a time, and can refuse a chosen step to force a stop.
 */
#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sift;

namespace {

// --- Literal reference engines: the rules as written, no shortcuts. -------------------------------

int at(const Picture& p, int x, int y, int c)
{
    // Channel c of a 24-bit pixel: 0 is blue, 1 green and 2 red.
    return p.row(y)[3 * x + c];
}

void directLinearPass(Picture& p)
{
    // Windows run top to bottom and left to right, writing the centre in place. Later windows
    // therefore read centres already smoothed above and to the left, and the outer rows and
    // columns are never written. The weights 1 2 1 / 2 4 2 / 1 2 1 sum to 16, so the shift divides
    // and truncates.
    for (int y = 0; y <= p.height() - 3; ++y)
        for (int x = 0; x <= p.width() - 3; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = at(p, x, y, c) + 2 * at(p, x + 1, y, c) + at(p, x + 2, y, c) + 2 * at(p, x, y + 1, c)
                    + 4 * at(p, x + 1, y + 1, c) + 2 * at(p, x + 2, y + 1, c) + at(p, x, y + 2, c)
                    + 2 * at(p, x + 1, y + 2, c) + at(p, x + 2, y + 2, c);
                p.row(y + 1)[3 * (x + 1) + c] = uint8_t(sum >> 4);
            }
}

// Descending insertion buffer, median at index size / 2.
uint8_t sortedMedian(const std::vector<uint8_t>& values)
{
    // Insertion into descending order. For an odd count, index size / 2 is the middle value.
    std::vector<uint8_t> buffer(values.size());
    std::size_t size = 0;
    for (uint8_t v : values) {
        std::size_t i = size++;
        while (i > 0 && buffer[i - 1] < v) {
            buffer[i] = buffer[i - 1];
            --i;
        }
        buffer[i] = v;
    }
    return buffer[buffer.size() / 2];
}

// Zeros from the front, others from the back, element at index size / 2.
uint8_t binaryMedian(const std::vector<uint8_t>& values)
{
    // Example: arrivals 0, 90, 0, 90, 90 fill the buffer as 0 0 90 90 90, and index 2 gives 90.
    // When the non-zero values differ, the one at the middle depends on the order they arrived in.
    std::vector<uint8_t> buffer(values.size(), 0);
    std::size_t zeros = 0, others = 0;
    for (uint8_t v : values) {
        if (v == 0)
            buffer[zeros++] = 0;
        else
            buffer[buffer.size() - 1 - others++] = v;
    }
    return buffer[buffer.size() / 2];
}

// 256 counters; the smallest value whose cumulative count reaches t / 2 + 1.
uint8_t countedMedian(const std::vector<uint8_t>& values)
{
    std::vector<uint32_t> counts(256, 0);
    for (uint8_t v : values)
        ++counts[v];
    // For 9 values the target is 5, the fifth smallest. With no values the target is never
    // reached, and the result is 255.
    const uint32_t target = uint32_t(values.size()) / 2 + 1;
    uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += counts[std::size_t(v)];
        if (sum >= target)
            return uint8_t(v);
    }
    return 255;
}

void directMedian(Picture& p, int a, MedianVariant variant)
{
    // Three phases, each writing in place. Border rows get one-dimensional windows along the row,
    // border columns get them down the column, and the interior gets n by n windows.
    const int n = 2 * a + 1;
    const int w = p.width();
    const int h = p.height();
    const bool twoLevel = variant == MedianVariant::TwoLevel;
    const bool counting = variant == MedianVariant::Counting;
    // Border lines use only the sorting or two-level rule. The Counting variant differs there only
    // in sweep direction.
    auto line = [&](const std::vector<uint8_t>& v) { return twoLevel ? binaryMedian(v) : sortedMedian(v); };
    // Two-level mode writes the blue median into all three channels; the other modes write only
    // channel c.
    auto write = [&](int x, int y, int c, uint8_t value) {
        for (int k = 0; k < 3; ++k)
            if (twoLevel || k == c)
                p.row(y)[3 * x + k] = value;
    };
    // Two-level reads only blue. The other variants go red, green, blue.
    std::vector<int> channels = twoLevel ? std::vector<int> { 0 } : std::vector<int> { 2, 1, 0 };

    std::vector<int> borderRows;
    // The top border goes from row a - 1 up to row 0, then the bottom from h - 1 up to h - 1 - a.
    // For a = 1 and h = 5 that is rows 0, 4, 3.
    for (int y = a - 1; y >= 0; --y)
        borderRows.push_back(y);
    for (int y = h - 1; y >= h - 1 - a; --y)
        borderRows.push_back(y);
    for (int c : channels)
        for (int y : borderRows)
            for (int k = 0; k <= w - n; ++k) {
                // Counting sweeps right to left and the others left to right. The window starting
                // at x writes its centre, x + a.
                const int x = counting ? w - n - k : k;
                std::vector<uint8_t> v;
                for (int j = 0; j < n; ++j)
                    v.push_back(uint8_t(at(p, x + j, y, c)));
                write(x + a, y, c, line(v));
            }

    std::vector<int> borderColumns;
    for (int x = 0; x < a; ++x)
        borderColumns.push_back(x);
    for (int x = w - 1 - a; x <= w - 1; ++x)
        borderColumns.push_back(x);
    for (int c : channels)
        for (int x : borderColumns)
            for (int k = 0; k <= h - n; ++k) {
                // Counting sweeps columns top down and the others bottom up, which is the reverse
                // of their row directions.
                const int s = counting ? k : h - n - k;
                std::vector<uint8_t> v;
                for (int j = 0; j < n; ++j)
                    v.push_back(uint8_t(at(p, x, s + j, c)));
                write(x, s + a, c, line(v));
            }

    // Interior windows run top to bottom and left to right, with the channels in the innermost
    // loop, so each window sees every earlier write.
    for (int s = 0; s <= h - n; ++s)
        for (int x = 0; x <= w - n; ++x)
            for (int c : channels) {
                std::vector<uint8_t> v;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        v.push_back(uint8_t(at(p, x + i, s + j, c)));
                const uint8_t m = twoLevel ? binaryMedian(v) : counting ? countedMedian(v) : sortedMedian(v);
                write(x + a, s + a, c, m);
            }
}

// --- Pictures and progress ------------------------------------------------------------------------

// Random 24-bit picture; narrow value ranges make ties and repeated medians likely.
Picture randomColour(std::mt19937& rng, int w, int h)
{
    Picture p(w, h, PixelFormat::Bit24);
    const int lo = std::uniform_int_distribution<int>(0, 255)(rng);
    // Half the time hi stays within 8 of lo. Those narrow ranges make ties frequent.
    const int hi = std::uniform_int_distribution<int>(lo, std::min(255, lo + (rng() % 2 ? 8 : 255)))(rng);
    std::uniform_int_distribution<int> value(lo, hi);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i)
            p.row(y)[i] = uint8_t(value(rng));
    return p;
}

// Blue bytes from the given values with random density; the other channels random.
Picture randomTwoLevel(std::mt19937& rng, int w, int h, const std::vector<uint8_t>& blues)
{
    Picture p = randomColour(rng, w, h);
    // blues[0] takes the zeroShare of the pixels. The rest are picked uniformly from every entry,
    // blues[0] included.
    std::uniform_int_distribution<std::size_t> pick(0, blues.size() - 1);
    const double zeroShare = std::uniform_real_distribution<double>(0.1, 0.9)(rng);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.row(y)[3 * x]
                = std::uniform_real_distribution<double>(0, 1)(rng) < zeroShare ? blues[0] : blues[pick(rng)];
    return p;
}

Picture randomBits(std::mt19937& rng, int w, int h)
{
    Picture p(w, h, PixelFormat::Bit1);
    const double ones = std::uniform_real_distribution<double>(0.1, 0.9)(rng);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::uniform_real_distribution<double>(0, 1)(rng) < ones)
                p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    return p;
}

// Records the calls made on it. step returns false only at m_stopAt; the default of -1 is never
// reached, because steps start at 1.
class CountingProgress final : public Progress {
public:
    explicit CountingProgress(long stopAt = -1)
        : m_stopAt(stopAt)
    {
    }
    void begin(long max) override
    {
        maximum = max;
        ++begins;
    }
    bool step(long position) override
    {
        // Because last starts at 0, the first step must be 1, and each later step exactly one
        // more.
        EXPECT_EQ(position, last + 1);
        last = position;
        return position != m_stopAt;
    }
    void end() override { ++ends; }
    long maximum = -1;
    long last = 0;
    int begins = 0;
    int ends = 0;

private:
    long m_stopAt;
};

} // namespace

// --- Linear filter ---------------------------------------------------------------------------------

TEST(LinearFilter, RandomPicturesMatchDirectPasses)
{
    // The fixed seed makes failures repeatable.
    std::mt19937 rng(21);
    for (int trial = 0; trial < 300; ++trial) {
        // At least 3 by 3, so one window fits.
        const int w = std::uniform_int_distribution<int>(3, 20)(rng);
        const int h = std::uniform_int_distribution<int>(3, 20)(rng);
        const int passes = std::uniform_int_distribution<int>(1, 10)(rng);
        Picture fast = randomColour(rng, w, h);
        Picture direct = fast;
        CountingProgress progress;
        ASSERT_EQ(linearFilter(fast, passes, progress).outcome, AdjustOutcome::Done);
        for (int k = 0; k < passes; ++k)
            directLinearPass(direct);
        ASSERT_EQ(fast, direct) << w << "x" << h << " passes " << passes;
        // One step per interior row per pass: (h - 2) times passes. The last step reaches that
        // maximum.
        ASSERT_EQ(progress.maximum, long(h - 2) * passes);
        ASSERT_EQ(progress.last, progress.maximum);
    }
}

TEST(LinearFilter, WorkedExamples)
{
    NullProgress none;
    Picture uniform(9, 7, PixelFormat::Bit24);
    // A uniform picture is unchanged, because 16 times v shifted right by 4 is v.
    uniform.fillColour(makeColour(17, 130, 250));
    const Picture before = uniform;
    linearFilter(uniform, 3, none);
    EXPECT_EQ(uniform, before);

    // A lone white pixel: its upper neighbours already hold 15, 33, 20 and its left one 35, so it
    // becomes (15 + 2*33 + 20 + 2*35 + 4*255) >> 4 = 74, not 4*255 >> 4 = 63.
    Picture dot(7, 7, PixelFormat::Bit24);
    // Byte 9 of row 3 is the blue channel of the centre pixel (3, 3). Only blue is traced.
    dot.row(3)[9] = 255;
    linearFilter(dot, 1, none);
    EXPECT_EQ(dot.row(2)[6], 15);
    EXPECT_EQ(dot.row(2)[9], 33);
    EXPECT_EQ(dot.row(2)[12], 20);
    EXPECT_EQ(dot.row(3)[6], 35);
    EXPECT_EQ(dot.row(3)[9], 74);
}

TEST(LinearFilter, SmallPicturesConversionAndStop)
{
    NullProgress none;
    Picture thin(2, 50, PixelFormat::Bit24);
    // Width 2 cannot hold a 3 by 3 window.
    EXPECT_EQ(linearFilter(thin, 1, none).outcome, AdjustOutcome::TooSmall);
    Picture grey(5, 5, PixelFormat::Bit8);
    // The true second value marks that the picture's format was changed, here from 8 to 24 bits.
    EXPECT_EQ(linearFilter(grey, 1, none), (AdjustResult { AdjustOutcome::Done, true }));
    EXPECT_EQ(grey.format(), PixelFormat::Bit24);

    Picture p(10, 10, PixelFormat::Bit24);
    CountingProgress stop(12); // second pass, fourth row
    // Ten rows leave eight steps per pass, so step 12 is 8 + 4. The filter stops there, with begin
    // and end each called once.
    EXPECT_EQ(linearFilter(p, 5, stop).outcome, AdjustOutcome::Cancelled);
    EXPECT_EQ(stop.last, 12);
    EXPECT_EQ(stop.begins, 1);
    EXPECT_EQ(stop.ends, 1);
}

// --- Median filters --------------------------------------------------------------------------------

TEST(OrderStructures, MediansOfOddCounts)
{
    OrderArray order(5);
    for (uint8_t v : { 9, 1, 7, 7, 3 })
        order.insert(v);
    // Sorted, the values are 1 3 7 7 9, so the middle is 7.
    EXPECT_EQ(order.median(), 7);
    OrderBinArray bin(5);
    for (uint8_t v : { 0, 255, 0, 255, 0 })
        bin.insert(v);
    // Three zeros out of five give 0, and three 255s give 255. clear empties the array for reuse.
    EXPECT_EQ(bin.median(), 0);
    bin.clear();
    for (uint8_t v : { 0, 255, 0, 255, 255 })
        bin.insert(v);
    EXPECT_EQ(bin.median(), 255);
    MedianCounter counter;
    for (uint8_t v : { 4, 4, 200, 0, 4, 9, 9, 9, 9 })
        counter.add(v);
    EXPECT_EQ(counter.median(9), 9); // 0, 4, 4, 4, 9 ...: the fifth value
    counter.remove(9);
    counter.remove(9);
    // After two 9s are removed, seven values remain: 0 4 4 4 9 9 200. median(7) takes the fourth,
    // which is 4.
    EXPECT_EQ(counter.median(7), 4);
}

// Every variant at every level against the literal engine; pictures from the window size up.
TEST(MedianFilter, RandomColourPicturesMatchDirectEngine)
{
    std::mt19937 rng(33);
    int cases = 0;
    // 2 variants by 4 levels by 60 trials makes 480, checked at the end.
    for (MedianVariant variant : { MedianVariant::Sorting, MedianVariant::Counting })
        for (int level = 1; level <= 4; ++level)
            for (int trial = 0; trial < 60; ++trial, ++cases) {
                const int n = 2 * level + 1;
                // Sizes start at the window size n, so every picture holds at least one window.
                const int w = std::uniform_int_distribution<int>(n, n + 18)(rng);
                const int h = std::uniform_int_distribution<int>(n, n + 18)(rng);
                Picture fast = randomColour(rng, w, h);
                Picture direct = fast;
                CountingProgress progress;
                ASSERT_TRUE(runMedian(fast, level, variant, progress));
                directMedian(direct, level, variant);
                ASSERT_EQ(fast, direct) << "variant " << int(variant) << " level " << level << " " << w << "x" << h;
                // One step per interior row: h - n + 1.
                ASSERT_EQ(progress.last, h - n + 1);
            }
    EXPECT_EQ(cases, 480);
}

TEST(MedianFilter, RandomTwoLevelPicturesMatchDirectEngine)
{
    std::mt19937 rng(34);
    // Sets without a zero, or with three values, check the two-level rule where only zero counts
    // as low.
    const std::vector<std::vector<uint8_t>> blueSets = { { 0, 255 }, { 0, 90 }, { 0, 120, 255 }, { 40, 200 } };
    for (int level = 1; level <= 4; ++level)
        for (int trial = 0; trial < 80; ++trial) {
            const int n = 2 * level + 1;
            const int w = std::uniform_int_distribution<int>(n, n + 18)(rng);
            const int h = std::uniform_int_distribution<int>(n, n + 18)(rng);
            Picture fast = randomTwoLevel(rng, w, h, blueSets[std::size_t(trial) % blueSets.size()]);
            Picture direct = fast;
            NullProgress none;
            ASSERT_TRUE(runMedian(fast, level, MedianVariant::TwoLevel, none));
            directMedian(direct, level, MedianVariant::TwoLevel);
            ASSERT_EQ(fast, direct) << "level " << level << " set " << trial % blueSets.size();
        }
}

TEST(MedianFilter, OneBitPicturesStayOneBit)
{
    std::mt19937 rng(35);
    for (int level = 1; level <= 4; ++level)
        for (int trial = 0; trial < 30; ++trial) {
            const int n = 2 * level + 1;
            const int w = std::uniform_int_distribution<int>(n, n + 30)(rng);
            const int h = std::uniform_int_distribution<int>(n, n + 12)(rng);
            Picture fast = randomBits(rng, w, h);
            // The reference runs the two-level engine on a 24-bit copy and converts back to 1 bit.
            // The filter itself must keep 1 bit, with the conversion flag false.
            Picture direct = fast.toBit24();
            NullProgress none;
            ASSERT_EQ(medianFilter(fast, level, none), (AdjustResult { AdjustOutcome::Done, false }));
            directMedian(direct, level, MedianVariant::TwoLevel);
            ASSERT_EQ(fast.format(), PixelFormat::Bit1);
            ASSERT_EQ(fast, direct.toBit1()) << "level " << level;
        }
}

TEST(MedianFilter, ChoosesVariantByLevel)
{
    std::mt19937 rng(36);
    for (int level = 1; level <= 4; ++level) {
        Picture p = randomColour(rng, 25, 21);
        Picture direct = p;
        NullProgress none;
        ASSERT_EQ(medianFilter(p, level, none).outcome, AdjustOutcome::Done);
        // The reference uses Sorting for levels 1 and 2 and Counting for 3 and 4, so medianFilter
        // must make the same choice.
        directMedian(direct, level, level <= 2 ? MedianVariant::Sorting : MedianVariant::Counting);
        EXPECT_EQ(p, direct) << level;
    }
}

TEST(MedianFilter, WorkedExamples)
{
    NullProgress none;
    // Level 1 removes an isolated pixel among eight equal neighbours.
    Picture dot(7, 7, PixelFormat::Bit24);
    dot.fillColour(makeColour(40, 80, 120));
    const Picture plain = dot;
    // Blue and green of the centre pixel are changed. Each channel's window holds eight equal
    // values, so the median restores it.
    dot.row(3)[9] = 250;
    dot.row(3)[10] = 3;
    medianFilter(dot, 1, none);
    EXPECT_EQ(dot, plain);

    // Windows of 255 give 255 in every variant.
    for (MedianVariant variant : { MedianVariant::Sorting, MedianVariant::Counting, MedianVariant::TwoLevel })
        for (int level = 1; level <= 4; ++level) {
            Picture white(12, 11, PixelFormat::Bit24);
            // fill sets every byte to 255.
            white.fill(255);
            const Picture before = white;
            runMedian(white, level, variant, none);
            EXPECT_EQ(white, before);
        }

    // Too small for the window: nothing happens, not even the conversion.
    Picture small(8, 20, PixelFormat::Bit1);
    const Picture smallBefore = small;
    // Width 8 is below the 9-pixel window of level 4. The 1-bit picture is left exactly as it was.
    EXPECT_EQ(medianFilter(small, 4, none).outcome, AdjustOutcome::TooSmall);
    EXPECT_EQ(small, smallBefore);
}

// The border sweeps work in place, so their directions show in the result. Values 5 1 9 2 8 along
// a row (every row alike): left to right the windows write 5, 5, 5 giving 5 5 5 5 8; right to left
// they write 8, 8, 5 giving 5 5 8 8 8. Down a column (every column alike) bottom window first gives
// 5 5 8 8 8, top window first 5 5 5 5 8.
TEST(MedianFilter, BorderSweepDirections)
{
    const int values[5] = { 5, 1, 9, 2, 8 };
    Picture across(5, 3, PixelFormat::Bit24);
    Picture down(3, 5, PixelFormat::Bit24);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            for (int c = 0; c < 3; ++c) {
                across.row(j)[3 * i + c] = uint8_t(values[i]);
                down.row(i)[3 * j + c] = uint8_t(values[i]);
            }
    NullProgress none;
    const struct {
        MedianVariant variant;
        int row[5];
        int column[5];
    } cases[] = {
        { MedianVariant::Sorting, { 5, 5, 5, 5, 8 }, { 5, 5, 8, 8, 8 } },
        { MedianVariant::Counting, { 5, 5, 8, 8, 8 }, { 5, 5, 5, 5, 8 } },
    };
    for (const auto& c : cases) {
        Picture a = across, d = down;
        runMedian(a, 1, c.variant, none);
        runMedian(d, 1, c.variant, none);
        for (int i = 0; i < 5; ++i) {
            // Row 0 and column 0 are border lines, written only by the one-dimensional sweeps.
            // Green is the channel checked.
            EXPECT_EQ(a.row(0)[3 * i + 1], c.row[i]) << int(c.variant) << " x=" << i;
            EXPECT_EQ(d.row(i)[1], c.column[i]) << int(c.variant) << " y=" << i;
        }
    }
}

TEST(MedianFilter, StopsAfterTheAskedInteriorRow)
{
    std::mt19937 rng(37);
    Picture colour = randomColour(rng, 30, 30);
    CountingProgress stop(3);
    EXPECT_EQ(medianFilter(colour, 4, stop), (AdjustResult { AdjustOutcome::Cancelled, false }));
    // At level 4 the window is 9, so 30 rows have 22 interior rows, which is the progress maximum.
    EXPECT_EQ(stop.maximum, 30 - 9 + 1);
    EXPECT_EQ(stop.last, 3);
    EXPECT_EQ(stop.begins, 1);
    EXPECT_EQ(stop.ends, 1);

    Picture bits = randomBits(rng, 30, 30);
    CountingProgress stopBits(2);
    // The partial result is left in 24 bits for the caller to restore.
    EXPECT_EQ(medianFilter(bits, 2, stopBits), (AdjustResult { AdjustOutcome::Cancelled, true }));
    // At level 2 the 1-bit picture was converted before the stop, so the flag is true and the
    // format is 24 bits.
    EXPECT_EQ(bits.format(), PixelFormat::Bit24);
}
