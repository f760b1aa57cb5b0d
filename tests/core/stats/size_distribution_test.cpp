#include "stats/size_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

using namespace sift;

namespace {

// Literal cumulative curve: one point per distinct size, its Q the weight of the smaller sizes plus
// half the weight at that size, counted afresh for every point; x_p by walking the points.
double literalSizeAt(const std::vector<std::pair<double, double>>& values, double p)
{
    std::map<double, double> atSize;
    double total = 0;
    for (const auto& [x, w] : values) {
        atSize[x] += w;
        total += w;
    }
    std::vector<std::pair<double, double>> xw(atSize.begin(), atSize.end());
    std::vector<double> Q;
    for (std::size_t i = 0; i < xw.size(); ++i) {
        double below = 0;
        for (const auto& [x, w] : values)
            below += x < xw[i].first ? w : 0;
        Q.push_back((below + xw[i].second / 2) / total);
    }
    if (p <= Q[0])
        return xw[0].first;
    for (std::size_t i = 1; i < xw.size(); ++i)
        if (p <= Q[i])
            return xw[i - 1].first + (p - Q[i - 1]) / (Q[i] - Q[i - 1]) * (xw[i].first - xw[i - 1].first);
    return xw.back().first;
}

// Weighted RRSB log-likelihood at shape k with the scale at its best for that k.
double rrsbProfile(const std::vector<double>& x, const std::vector<double>& w, double k)
{
    double sw = 0, swx = 0, swl = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sw += w[i];
        swx += w[i] * std::pow(x[i], k);
        swl += w[i] * std::log(x[i]);
    }
    const double lambdaK = swx / sw; // x'^k
    return sw * std::log(k) - sw * std::log(lambdaK) + (k - 1) * swl - sw;
}

} // namespace

TEST(SizeDistribution, HandComputedSet)
{
    const SizeDistribution d = sizeDistribution({ 3, 1, 4, 2 }, {}, { 3, false });
    EXPECT_EQ(d.n, 4u);
    // Q = 1/8, 3/8, 5/8, 7/8 at 1, 2, 3, 4.
    EXPECT_DOUBLE_EQ(d.x10, 1);
    EXPECT_DOUBLE_EQ(d.x16, 1.14);
    EXPECT_DOUBLE_EQ(d.x50, 2.5);
    EXPECT_DOUBLE_EQ(d.x84, 3.86);
    EXPECT_DOUBLE_EQ(d.x90, 4);
    EXPECT_DOUBLE_EQ(d.span, 1.2);
    EXPECT_DOUBLE_EQ(d.mean, 2.5);
    EXPECT_DOUBLE_EQ(d.sauter, 100.0 / 30.0);
    ASSERT_EQ(d.classes.size(), 3u);
    EXPECT_DOUBLE_EQ(d.classes[0].lower, 1);
    EXPECT_DOUBLE_EQ(d.classes[0].upper, 2);
    EXPECT_DOUBLE_EQ(d.classes[0].Q, 0.25);
    EXPECT_DOUBLE_EQ(d.classes[1].Q, 0.5);
    EXPECT_DOUBLE_EQ(d.classes[2].Q, 1); // the last class holds its upper boundary
    EXPECT_DOUBLE_EQ(d.classes[2].q, 0.5);
    // Log-normal by hand: mean and spread of ln 1 .. ln 4.
    const double mu = std::log(24.0) / 4;
    double v = 0;
    for (double x : { 1.0, 2.0, 3.0, 4.0 })
        v += (std::log(x) - mu) * (std::log(x) - mu) / 4;
    ASSERT_TRUE(d.lognormal);
    EXPECT_NEAR(d.lognormal->median, std::exp(mu), 1e-12);
    EXPECT_NEAR(d.lognormal->sigmaLn, std::sqrt(v), 1e-12);
    ASSERT_TRUE(d.rrsb);
    EXPECT_GT(d.rrsb->r2, 0.9);
}

TEST(SizeDistribution, WeightsAndLogClasses)
{
    // Volume-like weights: 1 weighs 1, 2 weighs 3; Q = 1/8 and 5/8.
    const SizeDistribution d = sizeDistribution({ 1, 2 }, { 1, 3 }, { 2, true });
    EXPECT_DOUBLE_EQ(d.x50, 1.75);
    EXPECT_DOUBLE_EQ(d.mean, 1.5); // number moments whatever the weights
    ASSERT_EQ(d.classes.size(), 2u);
    EXPECT_NEAR(d.classes[0].upper, std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(d.classes[0].Q, 0.25);
    EXPECT_NEAR(d.classes[0].q, 0.25 / (std::sqrt(2.0) - 1), 1e-12);
}

TEST(SizeDistribution, Refusals)
{
    EXPECT_THROW(sizeDistribution({ 5 }, {}, {}), SizeDistributionError);
    EXPECT_THROW(sizeDistribution({}, {}, {}), SizeDistributionError);
    EXPECT_THROW(sizeDistribution({ 1, 2 }, { 0, 0 }, {}), SizeDistributionError);
    EXPECT_THROW(sizeDistribution({ 1, 2 }, { 1, -1 }, {}), SizeDistributionError);
    EXPECT_THROW(sizeDistribution({ 1, NAN }, {}, {}), SizeDistributionError);
    // All one size, or a single positive one: no fit, the rest still there.
    const SizeDistribution same = sizeDistribution({ 7, 7, 7 }, {}, { 4, true });
    EXPECT_FALSE(same.rrsb);
    EXPECT_FALSE(same.lognormal);
    EXPECT_DOUBLE_EQ(same.x50, 7);
    EXPECT_DOUBLE_EQ(same.classes.back().Q, 1);
    EXPECT_FALSE(sizeDistribution({ 0, 0, 5 }, {}, {}).rrsb);
}

// Random weighted sets against the literal curve, and the RRSB shape against a direct search of the
// likelihood.
TEST(SizeDistribution, MatchesLiteralCurveAndLikelihood)
{
    std::mt19937 rng(4242);
    for (int c = 0; c < 300; ++c) {
        const int n = std::uniform_int_distribution<int>(2, 40)(rng);
        std::vector<double> x, w;
        std::vector<std::pair<double, double>> xw;
        for (int i = 0; i < n; ++i) {
            x.push_back(std::uniform_int_distribution<int>(1, 30)(rng) * 0.5);
            w.push_back(c % 2 ? std::uniform_real_distribution<double>(0.1, 5)(rng) : 1.0);
            xw.push_back({ x.back(), w.back() });
        }
        const SizeDistribution d = sizeDistribution(x, w, { 10, c % 3 == 0 });
        SCOPED_TRACE("case " + std::to_string(c));
        EXPECT_NEAR(d.x10, literalSizeAt(xw, 0.10), 1e-9);
        EXPECT_NEAR(d.x16, literalSizeAt(xw, 0.16), 1e-9);
        EXPECT_NEAR(d.x50, literalSizeAt(xw, 0.50), 1e-9);
        EXPECT_NEAR(d.x84, literalSizeAt(xw, 0.84), 1e-9);
        EXPECT_NEAR(d.x90, literalSizeAt(xw, 0.90), 1e-9);
        EXPECT_NEAR(d.classes.back().Q, 1, 1e-12);
        if (!d.rrsb)
            continue;
        // Golden-section search of the profile likelihood over ln k.
        double a = std::log(0.05), b = std::log(200.0);
        for (int it = 0; it < 200; ++it) {
            const double m1 = b - (b - a) / std::numbers::phi, m2 = a + (b - a) / std::numbers::phi;
            if (rrsbProfile(x, w, std::exp(m1)) < rrsbProfile(x, w, std::exp(m2)))
                a = m1;
            else
                b = m2;
        }
        const double k = std::exp((a + b) / 2);
        EXPECT_NEAR(d.rrsb->n / k, 1, 1e-6);
        double sw = 0, swx = 0;
        for (int i = 0; i < n; ++i) {
            sw += w[i];
            swx += w[i] * std::pow(x[i], d.rrsb->n);
        }
        EXPECT_NEAR(d.rrsb->xPrime / std::pow(swx / sw, 1 / d.rrsb->n), 1, 1e-9);
    }
}

// Samples of 10 000 drawn from known distributions: the fits give back their parameters within 2 %
// (the sampling error of the median alone is sigma_ln / 100, so spreads beyond about 0.6 need more values),
// and the characteristic values those of the distribution.
TEST(SizeDistribution, RecoversKnownDistributions)
{
    std::mt19937_64 rng(31337);
    std::uniform_real_distribution<double> u(0, 1);
    for (const auto& [xPrime, shape] : { std::pair { 50.0, 2.5 }, std::pair { 12.0, 1.2 }, std::pair { 200.0, 4.0 } }) {
        std::vector<double> x;
        for (int i = 0; i < 10000; ++i)
            x.push_back(xPrime * std::pow(-std::log1p(-u(rng)), 1 / shape));
        const SizeDistribution d = sizeDistribution(x, {}, {});
        ASSERT_TRUE(d.rrsb);
        EXPECT_NEAR(d.rrsb->xPrime / xPrime, 1, 0.02);
        EXPECT_NEAR(d.rrsb->n / shape, 1, 0.02);
        EXPECT_GT(d.rrsb->r2, 0.99);
        EXPECT_NEAR(d.x50 / (xPrime * std::pow(std::log(2.0), 1 / shape)), 1, 0.02);
        EXPECT_LT(d.lognormal->r2, d.rrsb->r2);
    }
    for (const auto& [median, sigma] : { std::pair { 30.0, 0.6 }, std::pair { 5.0, 0.25 }, std::pair { 80.0, 0.45 } }) {
        std::normal_distribution<double> normal(std::log(median), sigma);
        std::vector<double> x;
        for (int i = 0; i < 10000; ++i)
            x.push_back(std::exp(normal(rng)));
        const SizeDistribution d = sizeDistribution(x, {}, {});
        ASSERT_TRUE(d.lognormal);
        EXPECT_NEAR(d.lognormal->median / median, 1, 0.02);
        EXPECT_NEAR(d.lognormal->sigmaLn / sigma, 1, 0.02);
        EXPECT_GT(d.lognormal->r2, 0.99);
        EXPECT_NEAR(d.x84 / (median * std::exp(sigma)), 1, 0.02);
        EXPECT_LT(d.rrsb->r2, d.lognormal->r2);
    }
}

TEST(SizeDistribution, InverseNormal)
{
    for (double p : { 1e-9, 0.001, 0.02, 0.1, 0.5, 0.84, 0.975, 0.9999 })
        EXPECT_NEAR(0.5 * std::erfc(-inverseNormal(p) / std::numbers::sqrt2) / p, 1, 1e-9) << p;
}
