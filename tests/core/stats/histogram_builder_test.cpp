#include "stats/chart_kind.h"
#include "stats/histogram_builder.h"
#include "stats/value_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace sift {
namespace {

/// n values spread evenly from lo to hi, ascending.
std::vector<double> spread(int n, double lo, double hi)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::round(lo + (hi - lo) * i / (n - 1)));
    return v;
}

std::vector<double> barX(const ChartSeriesSet& s)
{
    std::vector<double> x;
    for (const auto& b : s.bars)
        x.push_back(b.x);
    return x;
}

TEST(ClassStep, DivisorSwitchesAt101_501_1001)
{
    const std::pair<std::size_t, int> cases[]
        = { { 1, 8 }, { 100, 8 }, { 101, 12 }, { 500, 12 }, { 501, 16 }, { 1000, 16 }, { 1001, 22 }, { 50000, 22 } };
    for (auto [n, d] : cases)
        EXPECT_EQ(classDivisor(n), d) << n;
    // The divisor acts on the step: a range of 220 gives 27, 18, 13, 10.
    EXPECT_EQ(chooseClassStep(spread(100, 0, 220)), 27);
    EXPECT_EQ(chooseClassStep(spread(101, 0, 220)), 18);
    EXPECT_EQ(chooseClassStep(spread(501, 0, 220)), 13);
    EXPECT_EQ(chooseClassStep(spread(1001, 0, 220)), 10);
    // A range smaller than the divisor gives 1.
    EXPECT_EQ(chooseClassStep({ 3, 4, 9 }), 1);
    EXPECT_EQ(classStepMaximum({ 3, 4, 9 }), 4);
    EXPECT_EQ(classStepMaximum({ 0.5, 1.5 }), 1);
}

TEST(HistogramBuilder, HundredValuesFromZeroToEighty)
{
    std::vector<double> x = spread(100, 0, 80);
    ChartSettings s;
    s.step = chooseClassStep(x);
    ASSERT_EQ(s.step, 10);
    ChartModel m = buildChart(x, {}, s);
    EXPECT_EQ(m.intervals, 8);
    EXPECT_EQ(m.stepText, "10 пкс");
    EXPECT_EQ(barX(m.data), (std::vector<double> { 0, 10, 20, 30, 40, 50, 60, 70, 80 }));
    ASSERT_EQ(m.classCounts.size(), 8u);
    EXPECT_EQ(std::accumulate(m.classCounts.begin(), m.classCounts.end(), std::int64_t(0)), 100);
    EXPECT_EQ(m.data.bars.front().label, "0");
    EXPECT_EQ(m.data.bars.back().label, "80");
    EXPECT_EQ(m.data.bars.back().height, 0);
    EXPECT_DOUBLE_EQ(m.data.bars[0].height, double(m.classCounts[0]));

    // The largest value 85: a ninth class (80, 90], closing bar at 90, N still 8.
    x.back() = 85;
    s.step = chooseClassStep(x);
    m = buildChart(x, {}, s);
    EXPECT_EQ(m.intervals, 8);
    EXPECT_EQ(m.classCounts.size(), 9u);
    EXPECT_EQ(m.classCounts.back(), 1);
    EXPECT_EQ(m.data.bars.back().x, 90);
    EXPECT_EQ(m.data.bars.back().label, "85");
}

TEST(HistogramBuilder, BoundaryValuesAndGaps)
{
    ChartSettings s;
    s.step = 10;
    s.polygon = true;
    s.normal = true;
    // A value on an upper boundary belongs to the lower class; a wide gap gives empty classes.
    const ChartModel m = buildChart({ 0, 10, 10.5, 20, 45 }, {}, s);
    EXPECT_EQ(m.classCounts, (std::vector<std::int64_t> { 2, 2, 0, 0, 1 }));
    EXPECT_EQ(barX(m.data), (std::vector<double> { 0, 10, 20, 30, 40, 50 }));
    ASSERT_EQ(m.data.polygon.size(), 5u);
    EXPECT_EQ(m.data.polygon[2].x, 25);
    EXPECT_EQ(m.data.polygon[2].y, 0);
    EXPECT_EQ(m.data.polygon[0].y, 40);
    ASSERT_EQ(m.data.normal.size(), 5u);
    // Normal density at the upper boundary 10, drawn at the middle 5.
    const double mean = 85.5 / 5;
    double ss = 0;
    for (double v : { 0.0, 10.0, 10.5, 20.0, 45.0 })
        ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / 4);
    const double expected
        = 100 * 10 * std::exp(-(10 - mean) * (10 - mean) / (2 * sd * sd)) / (sd * std::sqrt(2 * M_PI));
    EXPECT_EQ(m.data.normal[0].x, 5);
    EXPECT_NEAR(m.data.normal[0].y, expected, 1e-12);
    // Lines: median 10.5, mean 17.1, mode (10.5 - 17.1)·3 + 17.1, all up to the largest y.
    EXPECT_DOUBLE_EQ(m.data.median.x, 10.5);
    EXPECT_DOUBLE_EQ(m.data.mean.x, mean);
    EXPECT_DOUBLE_EQ(m.data.mode.x, (10.5 - mean) * 3 + mean);
    EXPECT_DOUBLE_EQ(m.ymax, 40);
    EXPECT_DOUBLE_EQ(m.data.mode.top, 40);
}

TEST(HistogramBuilder, FlagsAndAutomaticAxis)
{
    ChartSettings s;
    s.step = 1;
    s.histogram = false;
    s.autoAxis = true;
    const ChartModel m = buildChart({ 1, 2, 3, 4 }, {}, s);
    for (const ChartBar& b : m.data.bars) {
        EXPECT_EQ(b.height, 0);
        EXPECT_TRUE(b.label.empty());
    }
    EXPECT_TRUE(m.data.polygon.empty());
    EXPECT_TRUE(m.data.normal.empty());
    // Nothing on the left axis: the lines have no height. An even count takes the middle pair's mean.
    EXPECT_EQ(m.ymax, 0);
    EXPECT_EQ(m.data.median.x, 2.5);
}

TEST(HistogramBuilder, MillimetresScaleXAndLabelsOnly)
{
    const std::vector<double> x = { 10, 24, 30, 47 };
    ChartSettings s;
    s.step = 12;
    s.pixelUnits = false;
    s.factor = unitFactor(1, false, 600);
    s.decimalSeparator = ',';
    const ChartModel m = buildChart(x, {}, s);
    EXPECT_EQ(m.classCounts, (std::vector<std::int64_t> { 1, 2, 0, 1 }));
    EXPECT_DOUBLE_EQ(m.data.bars[1].x, 22 * 25.4 / 600);
    EXPECT_EQ(m.data.bars[1].label, "0,93"); // 0.9313… to 2 decimals
    EXPECT_EQ(m.data.bars.back().label, "1,99"); // 47 px = 1.9896 mm
    EXPECT_EQ(m.stepText, "0,51 мм");
    EXPECT_DOUBLE_EQ(unitFactor(4, false, 600), (25.4 / 600) * (25.4 / 600));
    EXPECT_EQ(unitFactor(4, true, 600), 1);
}

TEST(HistogramBuilder, ComparisonStartsFromTheChartDataAndKeepsOwnFrequencies)
{
    ChartSettings s;
    s.step = 10;
    const ChartModel m = buildChart({ 20, 25, 40 }, { 1, 2, 29, 30, 31, 55 }, s);
    ASSERT_TRUE(m.hasComparison);
    EXPECT_EQ(m.classCounts, (std::vector<std::int64_t> { 2, 1 }));
    // Classes from 20: values up to 30 fall in the first class, as those below 20 do.
    const auto& bars = m.comparison.bars;
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[0].x, 20);
    EXPECT_DOUBLE_EQ(bars[0].height, 100.0 * 4 / 6);
    EXPECT_DOUBLE_EQ(bars[1].height, 100.0 / 6);
    EXPECT_EQ(bars[2].height, 0);
    EXPECT_DOUBLE_EQ(bars[3].height, 100.0 / 6);
    EXPECT_EQ(bars[4].x, 60);
    EXPECT_EQ(bars[4].label, "55");
    // The comparison lines reach the largest y of all series, the data's lines only their own.
    EXPECT_DOUBLE_EQ(m.data.median.top, 100.0 * 2 / 3);
    EXPECT_DOUBLE_EQ(m.comparison.median.top, 100.0 * 2 / 3);
    EXPECT_DOUBLE_EQ(m.comparison.median.x, 29.5);
}

TEST(HistogramBuilder, DegenerateData)
{
    ChartSettings s;
    s.normal = true;
    EXPECT_TRUE(buildChart({}, {}, s).data.bars.empty());
    // One value: one class and the closing bar; no normal curve without a deviation.
    ChartModel m = buildChart({ 7 }, {}, s);
    EXPECT_EQ(m.classCounts, (std::vector<std::int64_t> { 1 }));
    EXPECT_EQ(m.data.bars.size(), 2u);
    EXPECT_TRUE(m.data.normal.empty());
    // A tiny step over a huge range is raised so that the classes stay bounded.
    s.step = 1;
    m = buildChart({ 0, 1e9 }, {}, s);
    EXPECT_LE(m.classCounts.size(), 100001u);
}

TEST(HistogramBuilder, RefusesWhatCouldNeverEndOrOverflows)
{
    ChartSettings s;
    struct Case {
        std::vector<double> data;
        std::vector<double> comparison;
        double step;
        bool refused;
    };
    const Case cases[] = {
        { { 1e18, 1e18 + 256 }, {}, 32, true }, // doubles are 128 apart there
        { { 1e18, 1e18 + 256 }, {}, 256, false }, { { 2e16, 2e16 + 100 }, {}, 1, true }, // 4 apart
        { { 2e16, 2e16 + 100 }, {}, 4, false },
        { { 2e16 }, { 2e16, 2e16 + 8 }, 1, true }, // the comparison's largest value counts too
        { { -1.7e308, 1.7e308 }, {}, 1, true }, // the range is not a finite number
        { { 0, 1.7e308 }, {}, 1, false }, // finite: the step is raised to 1.7e303
    };
    for (const Case& c : cases) {
        s.step = c.step;
        const ChartModel m = buildChart(c.data, c.comparison, s);
        EXPECT_EQ(!m.error.empty(), c.refused) << c.data.back() << " step " << c.step;
        if (c.refused) {
            EXPECT_TRUE(m.data.bars.empty());
            EXPECT_TRUE(m.classCounts.empty());
        } else {
            // Every class is told apart: the counts add up and there are not many more than range / step.
            std::int64_t total = 0;
            for (std::int64_t n : m.classCounts)
                total += n;
            EXPECT_EQ(total, std::int64_t(c.data.size()));
            EXPECT_LE(double(m.classCounts.size()), (c.data.back() - c.data.front()) / m.step * 2 + 2);
        }
    }
}

TEST(ValueSort, CountingAndComparisonPathsSortAscending)
{
    std::vector<std::vector<double>> inputs;
    std::vector<double> whole;
    for (int i = 0; i < 20000; ++i)
        whole.push_back(double((i * 7919) % 5003) - 100);
    inputs.push_back(whole);
    std::vector<double> fractional = whole;
    fractional[17] = 3.25;
    inputs.push_back(fractional);
    std::vector<double> wide = whole;
    wide[3] = 1e12;
    inputs.push_back(wide);
    inputs.push_back({ 3, 1, 2 });
    for (auto v : inputs) {
        std::vector<double> expected = v;
        std::sort(expected.begin(), expected.end());
        sortValues(v);
        EXPECT_EQ(v, expected);
    }
}

} // namespace
} // namespace sift
