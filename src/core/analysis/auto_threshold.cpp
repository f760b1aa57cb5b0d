#include "analysis/auto_threshold.h"

#include <algorithm>

namespace sift {

std::optional<AutoThresholdMethod> autoThresholdMethodNamed(std::string_view name)
{
    if (name == "otsu")
        return AutoThresholdMethod::Otsu;
    if (name == "triangle")
        return AutoThresholdMethod::Triangle;
    if (name == "valley")
        return AutoThresholdMethod::Valley;
    return std::nullopt;
}

const char* autoThresholdMethodTitle(AutoThresholdMethod method)
{
    switch (method) {
    case AutoThresholdMethod::Otsu:
        return "Оцу";
    case AutoThresholdMethod::Triangle:
        return "Треугольник";
    case AutoThresholdMethod::Valley:
        return "Впадина";
    }
    return "";
}

namespace {

using U128 = unsigned __int128;
using I128 = __int128;

std::optional<int> otsu(const BrightnessCounts& h)
{
    // With n = n0 + n1 and s = s0 + s1 (sums of i h_i), n0 n1 (m0 - m1)^2 = (n s0 - n0 s)^2 / (n0 n1) / n^2:
    // the running sums are exact integers, and the ratio is compared in long double.
    U128 n = 0;
    U128 s = 0;
    for (int i = 0; i < 256; ++i) {
        n += h[std::size_t(i)];
        s += U128(h[std::size_t(i)]) * unsigned(i);
    }
    U128 n0 = 0;
    U128 s0 = 0;
    long double best = -1;
    int level = -1;
    for (int t = 0; t < 255; ++t) {
        n0 += h[std::size_t(t)];
        s0 += U128(h[std::size_t(t)]) * unsigned(t);
        if (n0 == 0 || n0 == n)
            continue;
        const I128 diff = I128(n * s0) - I128(n0 * s);
        const long double d = (long double)diff;
        const long double value = d * d / ((long double)n0 * (long double)(n - n0));
        if (value > best) {
            best = value;
            level = t;
        }
    }
    return level < 0 ? std::nullopt : std::optional<int>(level);
}

std::optional<int> triangle(const BrightnessCounts& h)
{
    int first = -1;
    int last = -1;
    int peak = 0;
    for (int i = 0; i < 256; ++i)
        if (h[std::size_t(i)] > 0) {
            if (first < 0)
                first = i;
            last = i;
            if (h[std::size_t(i)] > h[std::size_t(peak)])
                peak = i;
        }
    if (first < 0 || first == last)
        return std::nullopt;
    const int end = last - peak >= peak - first ? last : first;
    // The distance of (i, h_i) from the line through (peak, hp) and (end, he), times the line's length,
    // is |(hp - he)(i - end) - (peak - end)(h_i - he)|; on the side towards the axis the sign is that of
    // (peak - end), so the signed cross product is compared, in 128-bit integers.
    const I128 hp = h[std::size_t(peak)];
    const I128 he = h[std::size_t(end)];
    const int step = end > peak ? 1 : -1;
    I128 best = -1;
    int level = peak;
    for (int i = peak;; i += step) {
        const I128 cross = (hp - he) * (i - end) - I128(peak - end) * (I128(h[std::size_t(i)]) - he);
        const I128 towardsAxis = step > 0 ? -cross : cross;
        if (towardsAxis > best) {
            best = towardsAxis;
            level = i;
        }
        if (i == end)
            break;
    }
    // The classes are 0 .. t and t + 1 .. 255: on a left tail the chosen bin goes with the peak.
    return step > 0 ? level : level - 1 < 0 ? 0 : level - 1;
}

int peaks(const std::array<double, 256>& s)
{
    int count = 0;
    for (int i = 0; i < 256; ++i) {
        const double before = i > 0 ? s[std::size_t(i - 1)] : 0.0;
        const double after = i < 255 ? s[std::size_t(i + 1)] : 0.0;
        count += before < s[std::size_t(i)] && s[std::size_t(i)] > after;
    }
    return count;
}

std::optional<int> valley(const BrightnessCounts& h)
{
    std::array<double, 256> s;
    for (int i = 0; i < 256; ++i)
        s[std::size_t(i)] = double(h[std::size_t(i)]);
    for (int pass = 0; pass <= 10000; ++pass) {
        const int count = peaks(s);
        if (count < 2)
            return std::nullopt;
        if (count == 2) {
            int i = 1;
            while (!(s[std::size_t(i - 1)] < s[std::size_t(i)] && s[std::size_t(i)] > s[std::size_t(i + 1)]))
                ++i; // the first peak (not bin 0 or 255: a peak there has a lower neighbour inside)
            for (++i; i < 255; ++i)
                if (s[std::size_t(i - 1)] > s[std::size_t(i)] && s[std::size_t(i)] <= s[std::size_t(i + 1)])
                    return i;
            return std::nullopt;
        }
        if (pass == 10000)
            break;
        std::array<double, 256> next;
        for (int i = 0; i < 256; ++i) {
            const double before = i > 0 ? s[std::size_t(i - 1)] : 0.0;
            const double after = i < 255 ? s[std::size_t(i + 1)] : 0.0;
            next[std::size_t(i)] = (before + s[std::size_t(i)] + after) / 3;
        }
        s = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> autoThreshold(const BrightnessCounts& counts, AutoThresholdMethod method)
{
    switch (method) {
    case AutoThresholdMethod::Otsu:
        return otsu(counts);
    case AutoThresholdMethod::Triangle:
        return triangle(counts);
    case AutoThresholdMethod::Valley:
        return valley(counts);
    }
    return std::nullopt;
}

BrightnessCounts brightnessCounts(const Picture& picture)
{
    BrightnessCounts counts {};
    if (picture.empty() || picture.format() == PixelFormat::Bit1)
        return counts;
    const Picture converted = picture.format() == PixelFormat::Bit24 ? Picture() : picture.toBit24();
    const Picture& p = picture.format() == PixelFormat::Bit24 ? picture : converted;
    for (int y = 0; y < p.height(); ++y) {
        const uint8_t* row = p.row(y);
        for (int x = 0; x < p.width(); ++x, row += 3)
            ++counts[std::size_t((unsigned(row[0]) + row[1] + row[2]) / 3)];
    }
    return counts;
}

std::optional<int> autoLevel(const Picture& picture, AutoThresholdMethod method)
{
    return autoThreshold(brightnessCounts(picture), method);
}

double particleShare(const Picture& bit1, bool blackBackground)
{
    if (bit1.empty() || bit1.format() != PixelFormat::Bit1)
        return 0;
    uint64_t set = 0;
    const int w = bit1.width();
    for (int y = 0; y < bit1.height(); ++y) {
        const uint8_t* row = bit1.row(y);
        for (int x = 0; x < w; ++x)
            set += (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    const double total = double(w) * double(bit1.height());
    return blackBackground ? double(set) / total : double(total - double(set)) / total;
}

} // namespace sift
