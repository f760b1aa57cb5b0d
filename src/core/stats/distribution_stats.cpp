/*
 * Computes the moments, median and empirical mode of sorted values. statisticsLines scales these
 * by the unit factor into the eighteen labelled lines of the statistics window, rounding most of
 * them to K decimals.
 */
#include "stats/distribution_stats.h"

#include "stats/histogram_builder.h"
#include "stats/number_format.h"

#include <cmath>

namespace sift {

DistributionStats computeDistributionStats(const std::vector<double>& sorted)
{
    DistributionStats st;
    const std::size_t n = sorted.size();
    st.count = n;
    // With no values, the count is 0 and every figure stays 0.
    if (n == 0)
        return st;
    st.maximum = sorted.back();
    st.minimum = sorted.front();
    st.mean = meanOf(sorted);
    double s2 = 0;
    double s3 = 0;
    double s4 = 0;
    for (double v : sorted) {
        const double d = v - st.mean;
        const double d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
    }
    // The central moments divide by n. Only the standard deviation uses n − 1, so with one value
    // it is NaN.
    st.variance = s2 / double(n);
    st.moment3 = s3 / double(n);
    st.moment4 = s4 / double(n);
    st.deviation = n > 1 ? std::sqrt(s2 / double(n - 1)) : std::nan("");
    st.median = medianOf(sorted);
    // Empirical mode from median and mean: a mean of 2.5 and a median of 3 give 4.
    st.mode = (st.median - st.mean) * 3 + st.mean;
    // When all values are equal the variance is 0, so asymmetry and excess become 0/0, which is
    // NaN.
    st.asymmetry = st.moment3 / std::pow(st.variance, 1.5);
    st.excess = st.moment4 / (st.variance * st.variance);
    return st;
}

std::vector<std::string> statisticsLines(const std::vector<double>& sorted, double f, int k, char sep)
{
    const DistributionStats st = computeDistributionStats(sorted);
    const double s = st.deviation;
    // rounded rounds to k decimals before formatting; plain formats the value as computed.
    auto rounded = [&](double v) { return formatGeneral(roundTo(v, k), sep); };
    auto plain = [&](double v) { return formatGeneral(v, sep); };
    // Linear figures are multiplied by f and the variance by f squared. The coefficient of
    // variation, the third and fourth moments, asymmetry and excess are printed without f. A NaN
    // deviation carries into every line that uses s.
    return {
        "Количество частиц: " + std::to_string(st.count),
        "Максимальный размер: " + rounded(st.maximum * f),
        "Средний размер: " + rounded(st.mean * f),
        "Минимальный размер: " + rounded(st.minimum * f),
        "Доверительный интервал (max-min): " + plain((st.maximum - st.minimum) * f),
        "Дисперсия: " + rounded(st.variance * f * f),
        "Стандартное отклонение: " + rounded(s * f),
        "Модуль: " + rounded(s * std::sqrt(2.0) * f),
        "Мера точности: " + rounded(f / (s * std::sqrt(2.0))),
        "Мера изменчивости: " + rounded(s / st.mean * 100) + "%",
        "Вероятное отклонение: " + rounded(s * 0.67449 * f),
        "&&&: " + plain(st.moment3),
        "&&&: " + plain(st.moment4),
        "Медиана (срединное значение): " + rounded(st.median * f),
        "Мода (наиболее частое значение): " + rounded(st.mode * f),
        "Ассиметрия As: " + plain(st.asymmetry),
        "Мера скошенности: " + plain((st.mean - st.mode) / s * f),
        "Эксцесс Ex: " + plain(st.excess),
    };
}

} // namespace sift
