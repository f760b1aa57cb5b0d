/*
 * Tests the statistics helpers behind the results windows. They cover number formatting with
 * half-to-even rounding, the 18 text lines of distribution statistics in pixels or converted by a
 * unit factor, the raw moments, the per-file maximum, minimum and truncated mean, the points of
 * the distribution function with their limits, filtering values by bounds given in display units,
 * and the arrow steps that move a filter limit.
 */
#include "stats/chart_kind.h"
#include "stats/distribution_function.h"
#include "stats/distribution_stats.h"
#include "stats/file_stats.h"
#include "stats/number_format.h"
#include "stats/value_filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sift {
namespace {

TEST(NumberFormat, GeneralFormatAndRounding)
{
    // Up to 15 significant digits are shown, with no trailing zeros. 1e-5 stays plain while 1.5e-6
    // and 1e15 switch to a capital E. -0 prints as 0, and NaN and infinities print as NAN and INF.
    const std::pair<double, const char*> cases[] = { { 0, "0" }, { -0.0, "0" }, { 1.25, "1.25" }, { 2.5, "2.5" },
        { 100, "100" }, { -3, "-3" }, { 0.1 + 0.2, "0.3" }, { 1.0 / 3, "0.333333333333333" }, { 1e-5, "0.00001" },
        { 1.5e-6, "1.5E-6" }, { 1e15, "1E15" }, { 123456789012345, "123456789012345" }, { 0.127, "0.127" },
        { std::nan(""), "NAN" }, { -INFINITY, "-INF" } };
    for (auto [v, text] : cases)
        EXPECT_EQ(formatGeneral(v), text) << v;
    // The optional separator replaces the decimal point.
    EXPECT_EQ(formatGeneral(1.25, ','), "1,25");
    // Halves to even.
    EXPECT_EQ(roundTo(2.5, 0), 2);
    EXPECT_EQ(roundTo(3.5, 0), 4);
    EXPECT_EQ(roundTo(1.2910, 2), 1.29);
    EXPECT_EQ(roundTo(0.16933, 2), 0.17);
    // 1.25 × (25.4/600)² ≈ 0.00224, which rounds to zero at two places and prints as 0.
    EXPECT_EQ(formatGeneral(roundTo(1.25 * std::pow(25.4 / 600, 2), 2)), "0");
}

TEST(DistributionStats, OneTwoThreeFourInPixels)
{
    const std::vector<std::string> expected = {
        "Количество частиц: 4",
        "Максимальный размер: 4",
        "Средний размер: 2.5",
        "Минимальный размер: 1",
        "Доверительный интервал (max-min): 3",
        "Дисперсия: 1.25",
        "Стандартное отклонение: 1.29",
        "Модуль: 1.83",
        "Мера точности: 0.55",
        "Мера изменчивости: 51.64%",
        "Вероятное отклонение: 0.87",
        "&&&: 0",
        "&&&: 2.5625",
        "Медиана (срединное значение): 2.5",
        "Мода (наиболее частое значение): 2.5",
        "Ассиметрия As: 0",
        "Мера скошенности: 0",
        "Эксцесс Ex: 1.64",
    };
    // For 1..4 the mean is 2.5. The squared deviations sum to 5, so 5/4 gives the variance 1.25,
    // while √(5/3) gives the deviation 1.29. 1.29/2.5 gives 51.64%.
    EXPECT_EQ(statisticsLines({ 1, 2, 3, 4 }, 1, 2), expected);
}

TEST(DistributionStats, MillimetresAt600Ppi)
{
    // f is the millimetre size of one pixel at 600 ppi, about 0.04233, so the maximum of 4 becomes
    // 0.16933 and rounds to 0,17.
    const double f = unitFactor(1, false, 600);
    const auto lines = statisticsLines({ 1, 2, 3, 4 }, f, 2, ',');
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[1], "Максимальный размер: 0,17");
    EXPECT_EQ(lines[4], "Доверительный интервал (max-min): 0,127");
    EXPECT_EQ(lines[5], "Дисперсия: 0"); // R(1.25·f²) is a rounded zero
    EXPECT_EQ(lines[8], "Мера точности: 0,02"); // f / (s·√2) = 0.0232
    EXPECT_EQ(lines[9], "Мера изменчивости: 51,64%"); // no factor
    EXPECT_EQ(lines[12], "&&&: 2,5625"); // pixels, not converted
    EXPECT_EQ(lines[17], "Эксцесс Ex: 1,64");
}

TEST(DistributionStats, SkewedDataAndSingleValue)
{
    // The mean is 2, and the deviations are −1, −1, −1 and 3. Their squares average 12/4 = 3 and
    // their cubes average 24/4 = 6.
    const DistributionStats st = computeDistributionStats({ 1, 1, 1, 5 });
    EXPECT_DOUBLE_EQ(st.mean, 2);
    EXPECT_DOUBLE_EQ(st.variance, 3);
    EXPECT_DOUBLE_EQ(st.moment3, 6);
    EXPECT_DOUBLE_EQ(st.asymmetry, 6 / std::pow(3, 1.5));
    EXPECT_DOUBLE_EQ(st.median, 1);
    EXPECT_DOUBLE_EQ(st.mode, -1);
    const auto lines = statisticsLines({ 1, 1, 1, 5 }, 1, 2);
    EXPECT_EQ(lines[16], "Мера скошенности: " + formatGeneral(3 / std::sqrt(4.0)));
    // One value: what needs the deviation is undefined but printed, never a crash.
    const auto single = statisticsLines({ 7 }, 1, 2);
    EXPECT_EQ(single[1], "Максимальный размер: 7");
    EXPECT_EQ(single[6], "Стандартное отклонение: NAN");
}

TEST(FileStats, MaximumMinimumTruncatedMean)
{
    // Lists 0..4 hold one value from each record, with list 2 holding just one value.
    ValueLists lists;
    lists[0] = { 2, 1, 2 };
    lists[1] = { -1, -2, -2 };
    lists[2] = { 5 };
    lists[3] = { 9, 9, 10 };
    lists[4] = { 1, 1, 1 };
    // The truncated means use integer division: 5/3 gives 1, and −5/3 gives −1 because it
    // truncates toward zero.
    const FileStats st = computeFileStats(lists, 4);
    EXPECT_EQ(st.records, 3u);
    EXPECT_EQ(st.lists[0].truncatedMean, 1); // 5/3
    EXPECT_EQ(st.lists[1].truncatedMean, -1); // -5/3 toward zero
    EXPECT_EQ(st.lists[0].maximum, 2);
    EXPECT_EQ(st.lists[0].minimum, 1);
    EXPECT_EQ(st.lists[3].truncatedMean, 9);
    EXPECT_FALSE(st.lists[4].present); // four-value records leave row 5 empty
    EXPECT_TRUE(computeFileStats(lists, 5).lists[4].present);
}

TEST(DistributionFunction, DensitiesAndLimits)
{
    // Each density here is its count over 5 × 2 = 10. Count 1 gives 0.1 with limits 0.3 and −0.1,
    // count 4 gives 0.4 with limits 0.8 and 0, and a zero count gives zeros. Intervals are
    // numbered from 1.
    const auto points = distributionFunction({ 0, 1, 4 }, 5, 2);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].interval, 1);
    EXPECT_EQ(points[0].density, 0);
    EXPECT_EQ(points[0].upper, 0);
    EXPECT_EQ(points[0].lower, 0);
    EXPECT_DOUBLE_EQ(points[1].upper, 3.0 / 10);
    EXPECT_DOUBLE_EQ(points[1].lower, -1.0 / 10);
    EXPECT_DOUBLE_EQ(points[2].density, 4.0 / 10);
    EXPECT_DOUBLE_EQ(points[2].upper, 8.0 / 10);
    EXPECT_DOUBLE_EQ(points[2].lower, 0);
    // With a single value and a zero second argument, no points are returned.
    EXPECT_TRUE(distributionFunction({ 1 }, 0, 1).empty());
}

TEST(ValueFilter, BoundsInWholePixels)
{
    const std::vector<double> data = { 10, 11, 11, 12, 30, 49, 50, 50, 60 };
    struct Case {
        double lo, hi, f;
        FilterOutcome outcome;
        std::vector<double> kept;
    };
    const double mm = unitFactor(1, false, 600);
    // The bounds are cut to whole pixels, and each side removes values only when it lies inside
    // the data. Lo 11 removes 10 and both 11s, hi 50 removes 50, 50 and 60, and lo 10 keeps 10.
    // WouldEmpty leaves the data as it was.
    const Case cases[] = {
        { 10.8, 60, 1, FilterOutcome::Unchanged, data }, // lo = 10 is not above the smallest
        { 11.0, 60, 1, FilterOutcome::Filtered, { 12, 30, 49, 50, 50, 60 } },
        { 10, 50, 1, FilterOutcome::Filtered, { 10, 11, 11, 12, 30, 49 } },
        { 10, 60, 1, FilterOutcome::Unchanged, data }, // the largest is not above hi
        { 1.0, 100, mm, FilterOutcome::Filtered, { 30, 49, 50, 50, 60 } }, // lo = 23 px
        { 70, 80, 1, FilterOutcome::WouldEmpty, data },
        { 0, 5, 1, FilterOutcome::WouldEmpty, data },
    };
    for (const Case& c : cases) {
        std::vector<double> v = data;
        EXPECT_EQ(filterValues(v, c.lo, c.hi, c.f), c.outcome) << c.lo << " " << c.hi;
        EXPECT_EQ(v, c.kept) << c.lo << " " << c.hi;
    }
}

TEST(ValueFilter, ArrowsStayInsideTheLimits)
{
    // A step that would pass the third argument returns no value: 59.9 + 0.2 would exceed 60, and
    // 10.1 − 0.2 would fall below 10. The last argument chooses the direction, up or down.
    EXPECT_EQ(stepNewMaximum(59.5, 0.2, 60, true), 59.7);
    EXPECT_FALSE(stepNewMaximum(59.9, 0.2, 60, true));
    EXPECT_EQ(stepNewMaximum(60, 0.2, 60, false), 59.8);
    EXPECT_EQ(stepNewMinimum(10.5, 0.2, 10, false), 10.3);
    EXPECT_FALSE(stepNewMinimum(10.1, 0.2, 10, false));
    EXPECT_EQ(stepNewMinimum(10, 0.2, 10, true), 10.2);
}

} // namespace
} // namespace sift
