#include "stats/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using sift::logAxisTicks;

TEST(LogAxisTicks, OneTwoFiveOnWideRangesEvenStepsOnNarrowOnes)
{
    const struct {
        double lo, hi;
        std::vector<double> ticks;
    } cases[] = {
        { 3.8, 28, { 5, 10, 20 } }, // flour ECD: not only "10"
        { 50, 65, { 50, 55, 60, 65 } }, // grain lengths: no power of ten inside
        { 1, 1000, { 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 } },
        { 0.12, 0.9, { 0.2, 0.4, 0.6, 0.8 } }, // only 0.2 and 0.5 of 1-2-5: even steps
        { 0.05, 0.5, { 0.05, 0.1, 0.2, 0.5 } }, { 101, 103, { 101, 102, 103 } }, { 7, 7, { 7 } },
        { 1e-3, 1e6, { 1e-3, 1e-2, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6 } }, // powers of ten only
    };
    for (const auto& c : cases) {
        const std::vector<double> got = logAxisTicks(c.lo, c.hi);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lo << ".." << c.hi;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-9 * c.ticks[i]) << c.lo << ".." << c.hi << " tick " << i;
    }
    EXPECT_TRUE(logAxisTicks(0, 5).empty());
    EXPECT_TRUE(logAxisTicks(5, 4).empty());
}

// Any range: a few ascending ticks inside it, each a 1-2-5 value or a whole multiple of one.
TEST(LogAxisTicks, RandomRangesGetAFewTicksInside)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> exponent(-4, 6), widthExponent(-7, 8);
    for (int i = 0; i < 20000; ++i) {
        const double lo = std::pow(10.0, exponent(rng));
        const double hi = lo * (1 + std::pow(10.0, widthExponent(rng)));
        const std::vector<double> t = logAxisTicks(lo, hi);
        ASSERT_GE(t.size(), 2u) << lo << ".." << hi;
        ASSERT_LE(t.size(), 12u) << lo << ".." << hi;
        for (std::size_t k = 0; k < t.size(); ++k) {
            ASSERT_GE(t[k], lo * (1 - 1e-9));
            ASSERT_LE(t[k], hi * (1 + 1e-9));
            if (k > 0) {
                ASSERT_GT(t[k], t[k - 1]);
            }
        }
    }
}
