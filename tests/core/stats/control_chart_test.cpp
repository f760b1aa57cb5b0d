/*
 * Tests controlLimits, which takes a list of values and returns their count, their mean, the
 * sample standard deviation with n−1, the limits three sigma either side of the mean and the
 * indices of the points beyond those limits.
 */
#include "stats/control_chart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// outside holds indices into values, in ascending order.
struct LimitsCase {
    const char* name;
    std::vector<double> values;
    double mean;
    double sigma;
    std::vector<std::size_t> outside;
};

TEST(ControlLimits, MeanSampleSigmaAndPointsBeyondThreeSigma)
{
    std::vector<double> steady(20, 10.0);
    steady.push_back(100.0);
    // Empty input gives zeros, and a single value gives sigma 0. For 1..5 the squared deviations
    // sum to 10, and 10/4 gives 2.5.
    const LimitsCase cases[] = {
        { "none", {}, 0, 0, {} },
        { "one value: limits on it", { 2.5 }, 2.5, 0, {} },
        { "1..5", { 1, 2, 3, 4, 5 }, 3, std::sqrt(2.5), {} },
        // Close values far from zero: a one-pass sum of squares would lose sigma entirely.
        { "close large values", { 1e9 + 1, 1e9 + 2, 1e9 + 3 }, 1e9 + 2, 1, {} },
        // 20 x 10 and one 100: mean 14.2857, sigma 19.64, upper limit 73.2.
        { "one far point", steady, 300.0 / 21,
            std::sqrt((20 * std::pow(300.0 / 21 - 10, 2) + std::pow(100 - 300.0 / 21, 2)) / 20), { 20 } },
    };
    for (const LimitsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sift::ControlLimits l = sift::controlLimits(c.values);
        EXPECT_EQ(l.count, c.values.size());
        // The mean tolerance grows with its size, so the 1e9 case is compared relatively.
        EXPECT_NEAR(l.mean, c.mean, 1e-9 * std::max(1.0, std::abs(c.mean)));
        EXPECT_NEAR(l.sigma, c.sigma, 1e-9);
        // The limits are checked against the returned mean and sigma, not against the expected
        // ones.
        EXPECT_DOUBLE_EQ(l.upper, l.mean + 3 * l.sigma);
        EXPECT_DOUBLE_EQ(l.lower, l.mean - 3 * l.sigma);
        EXPECT_EQ(l.outside, c.outside);
    }
}

} // namespace
