#include "analysis/auto_threshold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace sift;

namespace {

// Otsu from its definition: for each split, the class weights and means summed again from the
// histogram, the between-class variance w0 w1 (m0 - m1)^2.
std::vector<long double> literalOtsuVariances(const BrightnessCounts& h)
{
    std::vector<long double> v(255, -1);
    for (int t = 0; t < 255; ++t) {
        long double n0 = 0, n1 = 0, s0 = 0, s1 = 0;
        for (int i = 0; i <= t; ++i) {
            n0 += h[i];
            s0 += (long double)h[i] * i;
        }
        for (int i = t + 1; i < 256; ++i) {
            n1 += h[i];
            s1 += (long double)h[i] * i;
        }
        if (n0 == 0 || n1 == 0)
            continue;
        const long double n = n0 + n1;
        const long double m0 = s0 / n0, m1 = s1 / n1;
        v[std::size_t(t)] = (n0 / n) * (n1 / n) * (m0 - m1) * (m0 - m1);
    }
    return v;
}

// The triangle from its picture: the peak, the far end of the longer side, and the signed distance of
// each bin's top from the straight line between them.
std::vector<long double> literalTriangleDistances(const BrightnessCounts& h, int& peak, int& end)
{
    int first = -1, last = -1;
    peak = -1;
    for (int i = 0; i < 256; ++i)
        if (h[i] > 0) {
            if (first < 0)
                first = i;
            last = i;
            if (peak < 0 || h[i] > h[std::size_t(peak)])
                peak = i;
        }
    end = last - peak >= peak - first ? last : first;
    std::vector<long double> d(256, -1e300L);
    const long double x1 = peak, y1 = h[std::size_t(peak)], x2 = end, y2 = h[std::size_t(end)];
    const long double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    for (int i = std::min(peak, end); i <= std::max(peak, end); ++i) {
        // Below the line (towards the axis) counts positive.
        const long double lineAt = x1 == x2 ? y1 : y1 + (y2 - y1) * (i - x1) / (x2 - x1);
        const long double below = lineAt - (long double)h[i];
        const long double perpendicular = below * std::abs(x2 - x1) / length;
        d[std::size_t(i)] = perpendicular;
    }
    return d;
}

std::optional<int> literalValley(const BrightnessCounts& h)
{
    std::vector<double> s(258, 0.0); // 0 beyond both ends
    for (int i = 0; i < 256; ++i)
        s[std::size_t(i + 1)] = double(h[i]);
    for (int pass = 0; pass <= 10000; ++pass) {
        std::vector<int> tops;
        for (int i = 1; i <= 256; ++i)
            if (s[std::size_t(i - 1)] < s[std::size_t(i)] && s[std::size_t(i)] > s[std::size_t(i + 1)])
                tops.push_back(i - 1);
        if (tops.size() < 2)
            return std::nullopt;
        if (tops.size() == 2) {
            for (int t = tops[0] + 1; t < tops[1]; ++t)
                if (s[std::size_t(t)] > s[std::size_t(t + 1)] && s[std::size_t(t + 1)] <= s[std::size_t(t + 2)])
                    return t;
            return std::nullopt;
        }
        if (pass == 10000)
            break;
        std::vector<double> next(258, 0.0);
        for (int i = 1; i <= 256; ++i)
            next[std::size_t(i)] = (s[std::size_t(i - 1)] + s[std::size_t(i)] + s[std::size_t(i + 1)]) / 3;
        s = next;
    }
    return std::nullopt;
}

BrightnessCounts randomHistogram(std::mt19937& rng)
{
    BrightnessCounts h {};
    std::uniform_real_distribution<double> unit(0, 1);
    const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
    if (kind == 2) {
        // A few scattered bins.
        const int bins = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int b = 0; b < bins; ++b)
            h[std::size_t(std::uniform_int_distribution<int>(0, 255)(rng))]
                += std::uniform_int_distribution<int>(1, 50)(rng);
        return h;
    }
    // A background peak and a tail or second peak of particles, with noise.
    const double m1 = 20 + unit(rng) * 80, s1 = 2 + unit(rng) * 15;
    const double m2 = m1 + 30 + unit(rng) * 120, s2 = 3 + unit(rng) * (kind == 0 ? 20 : 60);
    const double share = kind == 0 ? 0.3 + unit(rng) * 0.4 : 0.01 + unit(rng) * 0.1;
    const double total = 1000 + unit(rng) * 200000;
    for (int i = 0; i < 256; ++i) {
        const double a = std::exp(-0.5 * (i - m1) * (i - m1) / (s1 * s1)) / s1;
        const double b = std::exp(-0.5 * (i - m2) * (i - m2) / (s2 * s2)) / s2;
        const double v = total * ((1 - share) * a + share * b) * 0.4 + unit(rng) * 3;
        h[std::size_t(i)] = uint64_t(v);
    }
    return h;
}

} // namespace

TEST(AutoThreshold, PinnedExamples)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint64_t>> bins;
        AutoThresholdMethod method;
        std::optional<int> level;
    };
    std::vector<std::pair<int, uint64_t>> tail { { 40, 1000 } };
    for (int i = 41; i <= 100; ++i)
        tail.push_back({ i, 10 });
    std::vector<std::pair<int, uint64_t>> leftTail { { 200, 1000 } };
    for (int i = 150; i < 200; ++i)
        leftTail.push_back({ i, 10 });
    const Case cases[] = {
        // Every split between two spikes has the same variance: the smallest wins.
        { "otsu, two spikes", { { 10, 5 }, { 200, 5 } }, AutoThresholdMethod::Otsu, 10 },
        { "otsu, a pair and a spike", { { 50, 100 }, { 51, 100 }, { 150, 50 } }, AutoThresholdMethod::Otsu, 51 },
        { "otsu, one brightness", { { 77, 9 } }, AutoThresholdMethod::Otsu, std::nullopt },
        { "otsu, empty", {}, AutoThresholdMethod::Otsu, std::nullopt },
        // The line from (40, 1000) to (100, 10) lies highest above the flat tail right after the peak.
        { "triangle, right tail", tail, AutoThresholdMethod::Triangle, 41 },
        // Mirrored: the bin found (199) goes with the peak, so the dark class is 0 .. 198.
        { "triangle, left tail", leftTail, AutoThresholdMethod::Triangle, 198 },
        { "triangle, one brightness", { { 3, 9 } }, AutoThresholdMethod::Triangle, std::nullopt },
        // Two spikes are two peaks at once; the first bin after the first peak that rises again or stays.
        { "valley, two spikes", { { 30, 100 }, { 200, 100 } }, AutoThresholdMethod::Valley, 31 },
        { "valley, one peak", { { 30, 100 }, { 31, 50 } }, AutoThresholdMethod::Valley, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrightnessCounts h {};
        for (const auto& [i, n] : c.bins)
            h[std::size_t(i)] = n;
        EXPECT_EQ(autoThreshold(h, c.method), c.level);
    }
}

TEST(AutoThreshold, OtsuAndTriangleMatchTheirDefinitionsOnRandomHistograms)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const BrightnessCounts h = randomHistogram(rng);

        const std::vector<long double> variance = literalOtsuVariances(h);
        const long double best = *std::max_element(variance.begin(), variance.end());
        const std::optional<int> otsu = autoThreshold(h, AutoThresholdMethod::Otsu);
        if (best < 0) {
            EXPECT_FALSE(otsu);
        } else {
            ASSERT_TRUE(otsu);
            // The first split whose variance reaches the largest (ties within rounding).
            const int first = int(std::find_if(variance.begin(), variance.end(), [&](long double v) {
                return v >= best * (1 - 1e-12L);
            }) - variance.begin());
            EXPECT_GE(variance[std::size_t(*otsu)], best * (1 - 1e-12L));
            EXPECT_LE(*otsu, first + 0) << "the smallest split of a tie";
        }

        const std::optional<int> triangle = autoThreshold(h, AutoThresholdMethod::Triangle);
        int peak = 0, end = 0;
        const std::vector<long double> distance = literalTriangleDistances(h, peak, end);
        int nonEmpty = 0;
        for (uint64_t n : h)
            nonEmpty += n > 0;
        if (nonEmpty < 2) {
            EXPECT_FALSE(triangle);
            continue;
        }
        ASSERT_TRUE(triangle);
        const int bin = end > peak ? *triangle : *triangle + 1;
        long double farthest = 0;
        for (long double d : distance)
            farthest = std::max(farthest, d);
        EXPECT_GE(distance[std::size_t(bin)], farthest * (1 - 1e-12L));
        // No bin nearer the peak reaches that distance.
        for (int i = peak; i != bin; i += end > peak ? 1 : -1)
            EXPECT_LT(distance[std::size_t(i)], farthest * (1 - 1e-12L)) << "bin " << i;
    }
}

TEST(AutoThreshold, ValleyMatchesTheLiteralSmoothingOnRandomHistograms)
{
    std::mt19937 rng(8128);
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const BrightnessCounts h = randomHistogram(rng);
        const std::optional<int> level = autoThreshold(h, AutoThresholdMethod::Valley);
        EXPECT_EQ(level, literalValley(h));
        found += level.has_value();
    }
    EXPECT_GT(found, 100);
}

TEST(AutoThreshold, PictureHistogramAndParticleShare)
{
    // A dark background of 40 with one bright square: every method puts the level between them.
    Picture p(40, 30, PixelFormat::Bit24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint8_t v = (x >= 10 && x < 20 && y >= 10 && y < 20) ? 200 : uint8_t(38 + (x + y) % 5);
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = px[1] = px[2] = v;
        }
    const BrightnessCounts counts = brightnessCounts(p);
    EXPECT_EQ(counts[200], 100u);
    for (AutoThresholdMethod m : { AutoThresholdMethod::Otsu, AutoThresholdMethod::Triangle }) {
        const std::optional<int> level = autoLevel(p, m);
        ASSERT_TRUE(level);
        EXPECT_GE(*level, 42);
        EXPECT_LT(*level, 200);
    }
    Picture bits(16, 2, PixelFormat::Bit1);
    bits.row(0)[0] = 0xFF; // 8 of 32 pixels set
    EXPECT_DOUBLE_EQ(particleShare(bits, true), 0.25);
    EXPECT_DOUBLE_EQ(particleShare(bits, false), 0.75);
}
