/*
 * Chooses the tick values of a logarithmic axis. For wide ranges it uses a 1-2-5 series per
 * decade, thinned to powers of ten and then to every n-th power. For narrow ranges it uses evenly
 * spaced ticks at a 1-2-5 step.
 */
#include "stats/axis_ticks.h"

#include <cmath>

namespace sift {

namespace {

// Relative tolerance, so that an end equal to a tick up to rounding counts as inside.
constexpr double kSlack = 1e-9;
constexpr std::size_t kMostTicks = 12;

// m * 10^k for every k whose values can fall into [lo, hi], each m in `mantissas`.
std::vector<double> decadeTicks(double lo, double hi, std::initializer_list<int> mantissas)
{
    std::vector<double> ticks;
    // One decade of margin on each side, so that rounding in log10 cannot drop a candidate at
    // either end.
    const int first = int(std::floor(std::log10(lo))) - 1;
    const int last = int(std::ceil(std::log10(hi))) + 1;
    for (int k = first; k <= last; ++k)
        for (const int m : mantissas) {
            const double v = m * std::pow(10.0, k);
            if (v >= lo * (1 - kSlack) && v <= hi * (1 + kSlack))
                ticks.push_back(v);
        }
    return ticks;
}

} // namespace

std::vector<double> logAxisTicks(double lo, double hi)
{
    if (!(lo > 0) || !(hi >= lo) || !std::isfinite(hi))
        return {};
    // Example: 3.8..28 gives 5, 10 and 20, three ticks, which are returned as they are.
    std::vector<double> ticks = decadeTicks(lo, hi, { 1, 2, 5 });
    if (ticks.size() >= 3) {
        if (ticks.size() <= kMostTicks)
            return ticks;
        ticks = decadeTicks(lo, hi, { 1 });
        if (ticks.size() > kMostTicks) {
            // Ceiling division: 21 powers of ten (1 .. 1e20) give every = 2, which keeps 11 ticks.
            const std::size_t every = (ticks.size() + kMostTicks - 1) / kMostTicks;
            std::vector<double> thinned;
            for (std::size_t i = 0; i < ticks.size(); i += every)
                thinned.push_back(ticks[i]);
            ticks = thinned;
        }
        return ticks;
    }
    // A narrow range: evenly spaced ticks at a 1-2-5 step, from the largest step down.
    const double width = hi - lo;
    // Steps shrink from the decade of hi and stop below 1e-12 of hi. The width > 0 test sends lo
    // == hi straight to the fallback. For 50..65 the first step with three multiples is 5, giving
    // 50, 55, 60, 65.
    for (int k = int(std::ceil(std::log10(hi))); width > 0 && std::pow(10.0, k) >= hi * 1e-12; --k)
        for (const int m : { 5, 2, 1 }) {
            const double step = m * std::pow(10.0, k);
            const double first = std::ceil(lo / step - kSlack);
            const double last = std::floor(hi / step + kSlack);
            if (last - first + 1 >= 3) {
                std::vector<double> even;
                for (double i = first; i <= last; ++i)
                    even.push_back(i * step);
                return even;
            }
        }
    return lo == hi ? std::vector<double> { lo } : std::vector<double> { lo, hi };
}

} // namespace sift
