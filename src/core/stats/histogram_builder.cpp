/*
 * Builds histogram chart models from sorted values. buildChart checks the values and bounds the
 * class step. It then uses one SeriesBuilder for the chart data and, when given, the comparison
 * data. The builder emits a bar for each class (empty ones included), a closing bar, polygon and
 * normal-curve points, and the median, mean and mode markers. Both series raise the same
 * model.ymax, so they share one vertical scale. The step helpers propose a class step and its
 * upper limit.
 */
#include "stats/histogram_builder.h"

#include "stats/number_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sift {

namespace {

// Upper bound on the number of classes one chart may have.
constexpr double kMaxClasses = 100000;

std::string wholeText(double v)
{
    const double t = std::trunc(v);
    // Past about ±9e18, and for NaN, a long long cannot hold the value, so the general format is
    // used.
    if (!(std::fabs(t) < 9e18))
        return formatGeneral(t);
    return std::to_string(static_cast<long long>(t));
}

/// Builds the class output of one data set (steps 4 to 6 of drawing), starting the classes at
/// start + h. counts, when given, receives the class counts.
class SeriesBuilder {
public:
    SeriesBuilder(const ChartSettings& settings, double& ymax)
        : m_s(settings)
        , m_ymax(ymax)
    {
    }

    ChartSeriesSet build(const std::vector<double>& x, double start, std::vector<std::int64_t>* counts)
    {
        ChartSeriesSet out;
        const std::size_t n = x.size();
        if (n == 0)
            return out;
        m_n = double(n);
        m_mean = meanOf(x);
        m_deviation = sampleDeviationOf(x, m_mean);
        m_out = &out;
        m_counts = counts;

        const double h = m_s.step;
        std::size_t first = 0;
        double upper = start + h;
        // x must be sorted ascending, and a value equal to a boundary stays in the lower class.
        // With start 1, h 2 and x = 1, 2, 3, 7 the classes are [1,3] with 3, (3,5] with 0 and
        // (5,7] with 1, then a closing bar at 7.
        for (std::size_t i = 0; i < n; ++i) {
            if (x[i] > upper) {
                addClass(upper - h, i - first);
                // Empty classes between two values are emitted with count 0 until the boundary
                // reaches the value.
                while (upper + h < x[i]) {
                    addClass(upper, 0);
                    upper += h;
                }
                upper += h;
                first = i;
            }
            if (i + 1 == n) {
                addClass(upper - h, n - first);
                ChartBar closing;
                // The closing bar sits at the upper boundary of the last class, but its label,
                // when shown, is the largest value.
                closing.x = upper * m_s.factor;
                if (!m_s.autoAxis)
                    closing.label = formatGeneral(roundTo(x[n - 1] * m_s.factor, m_s.decimals), m_s.decimalSeparator);
                out.bars.push_back(std::move(closing));
            }
        }

        const double median = medianOf(x);
        const double mode = (median - m_mean) * 3 + m_mean;
        // The markers get the ymax reached so far, so the chart data's markers do not see heights
        // from a comparison built after them.
        out.median = { median * m_s.factor, m_ymax };
        out.mean = { m_mean * m_s.factor, m_ymax };
        out.mode = { mode * m_s.factor, m_ymax };
        return out;
    }

private:
    void addClass(double lower, std::size_t count)
    {
        const double h = m_s.step;
        const double f = m_s.factor;
        if (m_counts)
            m_counts->push_back(std::int64_t(count));
        // The class's share of n, in percent.
        const double frequency = 100.0 * double(count) / m_n;

        ChartBar bar;
        bar.x = lower * f;
        // With the histogram off, bars keep height 0 but still carry class positions and labels.
        bar.height = m_s.histogram ? frequency : 0.0;
        if (!m_s.autoAxis)
            bar.label = m_s.pixelUnits ? wholeText(lower)
                                       : formatGeneral(roundTo(lower * f, m_s.decimals), m_s.decimalSeparator);
        note(bar.height);
        m_out->bars.push_back(std::move(bar));

        const double middle = (lower + h / 2) * f;
        if (m_s.polygon) {
            m_out->polygon.push_back({ middle, frequency });
            note(frequency);
        }
        // The density is taken at the class's upper boundary and drawn at its middle.
        if (m_s.normal && m_deviation > 0 && std::isfinite(m_deviation)) {
            const double t = lower + h;
            const double z = t - m_mean;
            const double density
                = std::exp(-z * z / (2 * m_deviation * m_deviation)) / (m_deviation * std::sqrt(2 * std::numbers::pi));
            // Scaling the density by 100·h gives the expected percent of values in a class of
            // width h, comparable with the bar frequencies.
            const double y = 100.0 * h * density;
            m_out->normal.push_back({ middle, y });
            note(y);
        }
    }

    void note(double y) { m_ymax = std::max(m_ymax, y); }

    const ChartSettings& m_s;
    double& m_ymax;
    ChartSeriesSet* m_out = nullptr;
    std::vector<std::int64_t>* m_counts = nullptr;
    double m_n = 0;
    double m_mean = 0;
    double m_deviation = 0;
};

} // namespace

// The divisor grows with the count: 300 values give 12.
int classDivisor(std::size_t n)
{
    if (n <= 100)
        return 8;
    if (n <= 500)
        return 12;
    if (n <= 1000)
        return 16;
    return 22;
}

double chooseClassStep(const std::vector<double>& sorted)
{
    if (sorted.empty())
        return 1;
    const double range = sorted.back() - sorted.front();
    // Example: a range of 250 over 300 values gives trunc(250 / 12) = 20. Steps below 1 become 1.
    const double h = std::trunc(range / classDivisor(sorted.size()));
    return h < 1 ? 1 : h;
}

double classStepMaximum(const std::vector<double>& sorted)
{
    if (sorted.empty())
        return 1;
    // Half the largest value, truncated, and at least 1: a largest value of 7 gives 3.
    return std::max(1.0, std::trunc(sorted.back() / 2));
}

double medianOf(const std::vector<double>& sorted)
{
    const std::size_t n = sorted.size();
    if (n == 0)
        return 0;
    if (n % 2 == 1)
        return sorted[(n - 1) / 2];
    // For an even count, the mean of the two middle values.
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double meanOf(const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

double sampleDeviationOf(const std::vector<double>& values, double mean)
{
    // Fewer than two values give NaN, which SeriesBuilder treats as no normal curve.
    if (values.size() < 2)
        return std::nan("");
    double sum = 0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / double(values.size() - 1));
}

ChartModel buildChart(
    const std::vector<double>& data, const std::vector<double>& comparison, const ChartSettings& settings)
{
    ChartModel model;
    if (data.empty())
        return model;
    ChartSettings s = settings;
    // The negated test also catches a NaN step.
    if (!(s.step >= 1))
        s.step = 1;
    // Both inputs are sorted, so their fronts and backs are the extremes. The span starts at the
    // chart data's smallest value because the comparison classes start there too.
    const double low = std::min(data.front(), comparison.empty() ? data.front() : comparison.front());
    const double high = std::max(data.back(), comparison.empty() ? data.back() : comparison.back());
    const double span = high - data.front();
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(span) || !std::isfinite(high - low)) {
        model.error = "Разброс значений слишком велик для построения классов.";
        return model;
    }
    // A step far below the range would make millions of classes: keep their number bounded.
    if (span / s.step > kMaxClasses)
        s.step = std::ceil(span / kMaxClasses);
    // Class boundaries are found by adding the step: at the largest boundary the step must be at
    // least one unit in the last place of a double, or a boundary would stay where it is. With that,
    // every addition moves a boundary by at least half the step, so the classes always end.
    const double largest = std::max(std::fabs(low), std::fabs(high)) + 2 * s.step;
    // Example: values near 1e17 with a small spread are 16 apart as doubles, so a step of 10 is
    // refused.
    if (!std::isfinite(largest) || std::nextafter(largest, HUGE_VAL) - largest > s.step) {
        model.error = "Шаг классов " + wholeText(s.step) + " пкс слишком мал для значений порядка "
            + formatGeneral(high) + ": границы классов не различаются.";
        return model;
    }
    model.step = s.step;
    const double range = data.back() - data.front();
    // Counts whole steps over the chart data only.
    model.intervals = long(std::trunc(range / s.step));
    // Pixel steps print as whole numbers; millimetre steps are scaled by the factor and rounded.
    model.stepText = s.pixelUnits ? wholeText(s.step) + " пкс"
                                  : formatGeneral(roundTo(s.step * s.factor, s.decimals), s.decimalSeparator) + " мм";

    SeriesBuilder builder(s, model.ymax);
    // Only the chart data's class counts are kept; the comparison build receives none.
    model.data = builder.build(data, data.front(), &model.classCounts);
    if (!comparison.empty()) {
        // The comparison classes start from the chart data's smallest value.
        model.hasComparison = true;
        model.comparison = builder.build(comparison, data.front(), nullptr);
    }
    return model;
}

} // namespace sift
