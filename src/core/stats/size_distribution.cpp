/*
 * Computes a weighted particle-size distribution: percentiles from a midpoint cumulative curve,
 * number moments, maximum-likelihood RRSB and log-normal fits with the R^2 of their linearised
 * curves, and a class table. sizeDistribution validates and sorts the sizes, then merges equal
 * sizes into one weighted point. It then builds the share array Q, which sizeAt, the fits and
 * Determination all read. The fits work on log sizes centred on their weighted mean and are
 * dropped together when any result is not finite. The classes are filled in one sweep over the
 * sorted points.
 */
#include "stats/size_distribution.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace sift {

namespace {

// A distinct size x with the summed weight w of every value equal to it.
struct Sized {
    double x;
    double w;
};

// x at cumulative share p on the curve through (x_i, Q_i).
double sizeAt(const std::vector<Sized>& sorted, const std::vector<double>& Q, double p)
{
    // Below the first point and above the last the curve is flat, so the end sizes are returned
    // rather than extrapolated.
    if (p <= Q.front())
        return sorted.front().x;
    if (p >= Q.back())
        return sorted.back().x;
    // Q rises with the points, and the two guards above make hi at least 1. With Q = 0.25, 0.75 at
    // x = 2, 4, p = 0.5 gives hi 1, t = 0.5 and size 3.
    const std::size_t hi = std::size_t(std::lower_bound(Q.begin(), Q.end(), p) - Q.begin());
    const std::size_t lo = hi - 1;
    // Equal neighbouring shares, possible with zero weights, would divide by zero; t falls back to
    // 0 and the lower size.
    const double t = Q[hi] > Q[lo] ? (p - Q[lo]) / (Q[hi] - Q[lo]) : 0;
    return sorted[lo].x + t * (sorted[hi].x - sorted[lo].x);
}

// Weighted coefficient of determination of y against fitted yHat.
struct Determination {
    // Running weighted sums of weight, y, y squared and the squared residuals, added point by
    // point.
    double sw = 0, swy = 0, swyy = 0, residual = 0;
    void add(double w, double y, double yHat)
    {
        sw += w;
        swy += w * y;
        swyy += w * y * y;
        residual += w * (y - yHat) * (y - yHat);
    }
    double r2() const
    {
        // The total weighted sum of squares about the weighted mean of y. A flat y gives 0, and
        // R^2 is then reported as 0 instead of dividing by zero.
        const double total = swyy - swy * swy / sw;
        return total > 0 ? 1 - residual / total : 0;
    }
};

} // namespace

double inverseNormal(double p)
{
    // Acklam's rational approximation, then one Halley step on erfc.
    static const double a[] = { -3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
        1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00 };
    static const double b[] = { -5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
        6.680131188771972e+01, -1.328068155288572e+01 };
    static const double c[] = { -7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
        -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00 };
    static const double d[]
        = { 7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00, 3.754408661907416e+00 };
    double x;
    // Three ranges: both tails use a rational function of sqrt(-2 ln p), the centre one of (p -
    // 0.5)^2. The upper tail mirrors the lower with the sign flipped.
    if (p < 0.02425) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p > 1 - 0.02425) {
        const double q = std::sqrt(-2 * std::log(1 - p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else {
        const double q = p - 0.5;
        const double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q
            / (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    // e is the error of the approximation in p, and u turns it into an x step by dividing by the
    // normal density. The Halley update x - u / (1 + x u / 2) then refines x using the density's
    // curvature.
    const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
    const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

SizeDistribution sizeDistribution(
    const std::vector<double>& sizes, const std::vector<double>& weights, const SizeClassing& classing)
{
    if (!weights.empty() && weights.size() != sizes.size())
        throw std::invalid_argument("sizeDistribution: one weight per size");
    // Each entry is checked before sorting, so the first bad entry in input order decides the
    // message.
    if (sizes.size() < 2)
        throw SizeDistributionError(kTooFewSizesMessage);
    std::vector<Sized> sorted(sizes.size());
    double total = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        if (!std::isfinite(sizes[i]))
            throw SizeDistributionError("Размер частицы не является числом.");
        if (!std::isfinite(w) || w < 0)
            throw SizeDistributionError("Вес частицы должен быть неотрицательным числом.");
        sorted[i] = { sizes[i], w };
        total += w;
    }
    // The negated test also rejects a NaN total.
    if (!(total > 0))
        throw SizeDistributionError("Суммарный вес частиц равен нулю.");
    std::sort(sorted.begin(), sorted.end(), [](const Sized& a, const Sized& b) { return a.x < b.x; });
    const std::size_t count = sorted.size();
    // Equal sizes are one point of the curve carrying their summed weight.
    std::size_t distinct = 0;
    double s1 = 0, s2 = 0, s3 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = sorted[i].x;
        s1 += x;
        s2 += x * x;
        s3 += x * x * x;
        // The moments sum every value, ties included, while the merge folds a repeat into the
        // previous distinct point in place. Sizes 1, 2, 2 become points 1 and 2 with weights 1 and
        // 2.
        if (distinct > 0 && sorted[distinct - 1].x == x)
            sorted[distinct - 1].w += sorted[i].w;
        else
            sorted[distinct++] = sorted[i];
    }
    sorted.resize(distinct);

    SizeDistribution out;
    out.n = count;
    std::vector<double> Q(sorted.size());
    double below = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Each point sits halfway up its own step: weights 1, 2, 1 give Q = 0.125, 0.5 and 0.875.
        Q[i] = (below + sorted[i].w / 2) / total;
        below += sorted[i].w;
    }
    out.x10 = sizeAt(sorted, Q, 0.10);
    out.x16 = sizeAt(sorted, Q, 0.16);
    out.x50 = sizeAt(sorted, Q, 0.50);
    out.x84 = sizeAt(sorted, Q, 0.84);
    out.x90 = sizeAt(sorted, Q, 0.90);
    // A zero median leaves span 0 instead of dividing by zero.
    out.span = out.x50 != 0 ? (out.x90 - out.x10) / out.x50 : 0;
    out.mean = s1 / double(count);
    out.sauter = s2 > 0 ? s3 / s2 : 0;

    // Fits over the positive values, in logarithms centred on their weighted mean.
    const std::size_t firstPositive = std::size_t(
        std::upper_bound(sorted.begin(), sorted.end(), 0.0, [](double v, const Sized& s) { return v < s.x; })
        - sorted.begin());
    // The search above skips every point at or below 0, whose logarithm is undefined. sw and swl
    // are the weight and weighted log sum of the rest, and mu = swl / sw is the log of the
    // log-normal median.
    double sw = 0, swl = 0;
    for (std::size_t i = firstPositive; i < sorted.size(); ++i) {
        sw += sorted[i].w;
        swl += sorted[i].w * std::log(sorted[i].x);
    }
    if (sw > 0) {
        const double mu = swl / sw;
        std::vector<double> z(sorted.size() - firstPositive);
        // zMax lets the exponentials below be scaled by exp(-k zMax) so each stays at or below 1
        // and cannot overflow for a large k.
        double variance = 0, zMax = -INFINITY;
        for (std::size_t i = firstPositive; i < sorted.size(); ++i) {
            const double zi = std::log(sorted[i].x) - mu;
            z[i - firstPositive] = zi;
            variance += sorted[i].w * zi * zi;
            zMax = std::max(zMax, zi);
        }
        variance /= sw;
        // A fit needs two distinct positive sizes; the second test rejects a single positive
        // point.
        if (variance > 0 && sorted.back().x > sorted[firstPositive].x) {
            const double sigma = std::sqrt(variance);
            LognormalFit log;
            log.median = std::exp(mu);
            log.sigmaLn = sigma;

            // d/dk of the log-likelihood: f(k) = S1 / S0 - 1 / k (the mean of z being 0), with
            // Sj = sum w exp(k (z - zMax)) z^j; f rises with k.
            double k = std::numbers::pi / (std::sqrt(6.0) * sigma);
            // s0 keeps the scaled sum of the last pass, which x' needs after the loop. The start k
            // = pi / (sqrt 6 sigma) is the shape whose log-space spread equals sigma, since ln x
            // of an RRSB variable has standard deviation pi / (sqrt 6 n).
            double s0 = 0;
            for (int iteration = 0; iteration < 200; ++iteration) {
                double t0 = 0, t1 = 0, t2 = 0;
                for (std::size_t i = 0; i < z.size(); ++i) {
                    const double e = sorted[firstPositive + i].w * std::exp(k * (z[i] - zMax));
                    t0 += e;
                    t1 += e * z[i];
                    t2 += e * z[i] * z[i];
                }
                s0 = t0;
                const double m1 = t1 / t0;
                const double f = m1 - 1 / k;
                // slope is f'(k): the variance of z under the weights w exp(k z), plus 1/k^2. It
                // is therefore always positive, and Newton's step heads toward the single root.
                const double slope = t2 / t0 - m1 * m1 + 1 / (k * k);
                double next = k - f / slope;
                // A step to 0 or below, or to NaN, halves k instead, keeping k positive for the
                // 1/k terms.
                if (!(next > 0))
                    next = k / 2;
                // Converged at a relative change of at most 1e-12; otherwise the loop ends after
                // 200 passes with the last k.
                const bool done = std::abs(next - k) <= 1e-12 * k;
                k = next;
                if (done)
                    break;
            }
            RrsbFit rrsb;
            rrsb.n = k;
            // x' = (sum w x^n / sum w)^(1/n) in the centred, scaled logs: ln x' = mu + zMax +
            // ln(s0 / sw) / n.
            rrsb.xPrime = std::exp(mu + zMax + std::log(s0 / sw) / k);

            Determination rr, ln;
            for (std::size_t i = firstPositive; i < sorted.size(); ++i) {
                // Clamping keeps ln(-ln(1 - q)) and the inverse normal finite at shares of 0 or 1,
                // and log1p keeps ln(1 - q) accurate for small q.
                const double q = std::clamp(Q[i], 1e-12, 1 - 1e-12);
                const double lx = std::log(sorted[i].x);
                // The RRSB line compares ln(-ln(1 - Q)) with n (ln x - ln x'). The log-normal line
                // compares Phi^-1(Q) with (ln x - mu) / sigma.
                rr.add(sorted[i].w, std::log(-std::log1p(-q)), rrsb.n * (lx - std::log(rrsb.xPrime)));
                ln.add(sorted[i].w, inverseNormal(q), (lx - mu) / sigma);
            }
            rrsb.r2 = rr.r2();
            log.r2 = ln.r2();
            // Sizes a few ulps apart (or near the double's range) give a slope of 0 or inf: no fit then.
            const auto finite = [](std::initializer_list<double> v) {
                return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
            };
            // Both fits are stored together or not at all.
            if (finite({ rrsb.n, rrsb.xPrime, rrsb.r2, log.median, log.sigmaLn, log.r2 }) && rrsb.n > 0
                && rrsb.xPrime > 0) {
                out.rrsb = rrsb;
                out.lognormal = log;
            }
        }
    }

    // Classes.
    const int classCount = std::max(1, classing.count);
    const double lo = sorted.front().x, hi = sorted.back().x;
    // With lo above 0, bound j is lo (hi / lo)^(j / count); two classes over 1 … 100 get the
    // bounds 1, 10 and 100.
    const bool logarithmic = classing.logarithmic && lo > 0;
    std::vector<double> bounds(std::size_t(classCount) + 1);
    for (int j = 0; j <= classCount; ++j)
        bounds[std::size_t(j)]
            = logarithmic ? lo * std::pow(hi / lo, double(j) / classCount) : lo + (hi - lo) * j / classCount;
    // The end bounds are set exactly to the smallest and largest size, whatever rounding pow or
    // the linear formula left.
    bounds.front() = lo;
    bounds.back() = hi;
    std::size_t i = 0;
    double cumulative = 0;
    for (int j = 0; j < classCount; ++j) {
        const double upper = bounds[std::size_t(j) + 1];
        double share = 0;
        // Points are taken in order while they lie below the class's upper bound. The last class
        // takes every remaining point, so the largest size is counted and Q ends at 1.
        while (i < sorted.size() && (sorted[i].x < upper || j == classCount - 1)) {
            share += sorted[i].w;
            ++i;
        }
        cumulative += share;
        SizeClass c;
        c.lower = bounds[std::size_t(j)];
        c.upper = upper;
        // q is the class's weight share per unit of size. A zero-width class, as when every size
        // is equal, gets density 0.
        c.q = upper > c.lower ? share / total / (upper - c.lower) : 0;
        c.Q = cumulative / total;
        out.classes.push_back(c);
    }
    return out;
}

} // namespace sift
