/*
 * Tests BrightnessHistogram. add() updates the counts at once, while low, high, mode, median and
 * the moments stay 0 until computeStatistics() runs. Fixed cases pin the results at the edges,
 * random data is checked against direct sums, and brightnessHistogram() is checked on a 24-bit
 * picture and a 1-bit picture.
 */
#include "imaging/brightness_histogram.h"
#include "imaging/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace sift;

namespace {

// Adds every value and then computes the statistics, so each caller reads finished results.
BrightnessHistogram histogramOf(const std::vector<int>& values)
{
    BrightnessHistogram h;
    for (int v : values)
        h.add(uint8_t(v));
    h.computeStatistics();
    return h;
}

} // namespace

// total() counts as values are added, but the statistics read 0 because computeStatistics() was
// never called.
TEST(BrightnessHistogram, StatisticsAreZeroUntilComputed)
{
    BrightnessHistogram h;
    h.add(10);
    h.add(20);
    EXPECT_EQ(h.total(), 2u);
    EXPECT_EQ(h.low(), 0);
    EXPECT_EQ(h.median(), 0);
    EXPECT_EQ(h.mean(), 0.0);
    EXPECT_EQ(h.variance(), 0.0);
}

// With no values, low starts at 255 and high at 0, and mode and median also fall back to 255.
// Every moment and the background share stay 0 rather than dividing by a zero count.
TEST(BrightnessHistogram, Empty)
{
    const BrightnessHistogram h = histogramOf({});
    EXPECT_EQ(h.total(), 0u);
    EXPECT_EQ(h.low(), 255);
    EXPECT_EQ(h.high(), 0);
    EXPECT_EQ(h.mode(), 255);
    EXPECT_EQ(h.median(), 255); // the scan stops at 255, not at "at most 254"
    EXPECT_EQ(h.mean(), 0.0);
    EXPECT_EQ(h.variance(), 0.0);
    EXPECT_EQ(h.standardDeviation(), 0.0);
    EXPECT_EQ(h.skewness(), 0.0);
    EXPECT_EQ(h.kurtosis(), 0.0);
    EXPECT_EQ(h.backgroundShare(), 0.0);
}

// backgroundShare() counts values below mean + skewness. With no spread the skewness is 0, and no
// value lies below its own mean.
TEST(BrightnessHistogram, OneValueRepeated)
{
    for (int v : { 0, 77, 255 }) {
        const BrightnessHistogram h = histogramOf(std::vector<int>(9, v));
        EXPECT_EQ(h.low(), v);
        EXPECT_EQ(h.high(), v);
        EXPECT_EQ(h.mode(), v);
        EXPECT_EQ(h.median(), v);
        EXPECT_EQ(h.mean(), double(v));
        EXPECT_EQ(h.variance(), 0.0);
        EXPECT_EQ(h.standardDeviation(), 0.0);
        EXPECT_EQ(h.skewness(), 0.0);
        EXPECT_EQ(h.kurtosis(), 0.0);
        EXPECT_EQ(h.backgroundShare(), 0.0); // every value is >= mean + 0
    }
}

// Variance divides by count - 1, so a single value must give 0 rather than 0 / 0.
TEST(BrightnessHistogram, SingleValueHasNoSpreadStatistics)
{
    const BrightnessHistogram h = histogramOf({ 42 });
    EXPECT_EQ(h.mean(), 42.0);
    EXPECT_EQ(h.median(), 42);
    EXPECT_EQ(h.variance(), 0.0);
    EXPECT_EQ(h.standardDeviation(), 0.0);
}

// Sample variance is (25 + 25) / (2 - 1) = 50. Kurtosis uses population moments: 625 / 25² = 1. A
// tie for mode goes to the lower value. The median is where the running count reaches 2 div 2 + 1
// = 2, that is 20. Only 10 lies below 15 + 0, so the share is 0.5.
TEST(BrightnessHistogram, TwoValues)
{
    const BrightnessHistogram h = histogramOf({ 10, 20 });
    EXPECT_EQ(h.total(), 2u);
    EXPECT_EQ(h.low(), 10);
    EXPECT_EQ(h.high(), 20);
    EXPECT_EQ(h.mean(), 15.0);
    EXPECT_EQ(h.variance(), 50.0);
    EXPECT_DOUBLE_EQ(h.standardDeviation(), std::sqrt(50.0));
    EXPECT_EQ(h.mode(), 10);
    EXPECT_EQ(h.median(), 20);
    EXPECT_EQ(h.skewness(), 0.0);
    EXPECT_DOUBLE_EQ(h.kurtosis(), 1.0); // m4 = 625, m2 = 25
    EXPECT_DOUBLE_EQ(h.backgroundShare(), 0.5);
}

TEST(BrightnessHistogram, ModeIsFirstStrictMaximumAndMedianCountsFromLow)
{
    const BrightnessHistogram h = histogramOf({ 3, 3, 9, 9, 200 });
    EXPECT_EQ(h.mode(), 3);
    EXPECT_EQ(h.median(), 9); // running sum reaches 5 div 2 + 1 = 3 at 9
    EXPECT_EQ(h.low(), 3);
    EXPECT_EQ(h.high(), 200);
}

// The moments against their textbook definitions on random data.
TEST(BrightnessHistogram, MomentsMatchDirectSums)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        const int count = std::uniform_int_distribution<int>(2, 300)(rng);
        const int lo = std::uniform_int_distribution<int>(0, 255)(rng);
        // hi may equal lo, giving a single value with m2 = 0; that is why skewness and kurtosis
        // are compared only when m2 > 0.
        const int hi = std::uniform_int_distribution<int>(lo, 255)(rng);
        std::vector<int> values(std::size_t(count), 0);
        for (int& v : values)
            v = std::uniform_int_distribution<int>(lo, hi)(rng);
        const BrightnessHistogram h = histogramOf(values);

        double mean = 0;
        for (int v : values)
            mean += v;
        mean /= count;
        double s2 = 0, s3 = 0, s4 = 0;
        for (int v : values) {
            s2 += (v - mean) * (v - mean);
            s3 += std::pow(v - mean, 3);
            s4 += std::pow(v - mean, 4);
        }
        const double m2 = s2 / count;
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_NEAR(h.mean(), mean, 1e-9);
        ASSERT_NEAR(h.variance(), s2 / (count - 1), 1e-6);
        // sorted[count / 2] is the (count div 2 + 1)-th smallest value, the point where the
        // histogram's running count first reaches count div 2 + 1.
        ASSERT_EQ(h.median(), sorted[std::size_t(count / 2)]);
        if (m2 > 0) {
            ASSERT_NEAR(h.skewness(), (s3 / count) / std::pow(m2, 1.5), 1e-6);
            ASSERT_NEAR(h.kurtosis(), (s4 / count) / (m2 * m2), 1e-6);
        }
        int below = 0;
        for (int v : values)
            below += v < mean + h.skewness();
        ASSERT_DOUBLE_EQ(h.backgroundShare(), double(below) / count);
    }
}

// Brightness is (b + g + r) / 3 with integer division, so 4 becomes 1 and 764 becomes 254.
TEST(BrightnessHistogram, OfPictureUsesTruncatedMeanOfChannels)
{
    Picture p(2, 1, PixelFormat::Bit24);
    p.row(0)[0] = 1; // 1 + 1 + 2 = 4 -> 1
    p.row(0)[1] = 1;
    p.row(0)[2] = 2;
    p.row(0)[3] = 255;
    p.row(0)[4] = 255;
    p.row(0)[5] = 254; // 764 / 3 = 254
    const BrightnessHistogram h = brightnessHistogram(p);
    EXPECT_EQ(h.count(1), 1u);
    EXPECT_EQ(h.count(254), 1u);
    EXPECT_EQ(h.total(), 2u);
    // A 1-bit picture adds no counts at all.
    EXPECT_EQ(brightnessHistogram(Picture(4, 4, PixelFormat::Bit1)).total(), 0u);
}
