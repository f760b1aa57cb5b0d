/*
 * Builds and summarises a 256-bin brightness histogram. brightnessHistogram fills the counters
 * from a 24-bit picture one pixel at a time through add, then calls computeStatistics once.
 * computeStatistics derives the statistics in a fixed order because later steps read earlier
 * results. The mode, mean, moments and median scan only low..high, the range found first, while
 * the background share reads all 256 counters against mean plus skewness, so it needs both of
 * those first.
 */
#include "imaging/brightness_histogram.h"

#include "imaging/picture.h"

#include <cmath>

namespace sift {

uint32_t BrightnessHistogram::total() const
{
    uint32_t sum = 0;
    for (uint32_t c : m_counts)
        sum += c;
    return sum;
}

void BrightnessHistogram::computeStatistics()
{
    int low = 0;
    // On an empty histogram low stops at 255 and high at 0, so the low..high loops below run zero
    // times and total stays 0.
    while (low < 255 && m_counts[low] == 0)
        ++low;
    int high = 255;
    while (high > 0 && m_counts[high] == 0)
        --high;
    m_low = uint8_t(low);
    m_high = uint8_t(high);

    int mode = low;
    for (int v = low + 1; v <= high; ++v)
        if (m_counts[v] > m_counts[mode])
            mode = v;
    m_mode = uint8_t(mode);

    uint32_t total = 0;
    double sum = 0;
    for (int v = low; v <= high; ++v) {
        total += m_counts[v];
        sum += double(v) * m_counts[v];
    }
    m_mean = total == 0 ? 0.0 : sum / total;

    m_variance = m_standardDeviation = m_skewness = m_kurtosis = 0;
    if (total >= 2) {
        double s2 = 0, s3 = 0, s4 = 0;
        for (int v = low; v <= high; ++v) {
            const double d = v - m_mean;
            const double c = m_counts[v];
            s2 += d * d * c;
            s3 += d * d * d * c;
            s4 += d * d * d * d * c;
        }
        m_variance = s2 / (total - 1);
        m_standardDeviation = std::sqrt(m_variance);
        // m2 is the population variance, the sample variance rescaled from total - 1 to total; the
        // skewness and kurtosis formulas use it.
        const double m2 = m_variance * (total - 1) / total;
        const double m3 = s3 / total;
        const double m4 = s4 / total;
        if (m2 != 0) {
            m_skewness = m3 / std::pow(m2, 1.5);
            m_kurtosis = m4 / (m2 * m2);
        }
    }

    // Example: a count of 3 at value 10 and 2 at value 20 give total 5 and target 3; running
    // starts at 3 with v = 10, already reaches the target, so the median is 10.
    const uint64_t target = total / 2 + 1;
    int v = low;
    uint64_t running = m_counts[low];
    while (running < target && v < 255) {
        ++v;
        running += m_counts[v];
    }
    m_median = uint8_t(v);

    // Example: mean 100.4 and skewness -0.4 give threshold 100, so value 99 counts as below and
    // value 100 as above.
    const double threshold = m_mean + m_skewness;
    double below = 0, above = 0;
    for (int value = 0; value < 256; ++value)
        (value < threshold ? below : above) += m_counts[value];
    m_backgroundShare = below + above == 0 ? 0.0 : below / (below + above);
}

BrightnessHistogram brightnessHistogram(const Picture& picture)
{
    BrightnessHistogram histogram;
    // Only 24-bit pictures are counted; other formats leave every counter 0, and computeStatistics
    // then yields the empty-histogram values.
    if (picture.format() == PixelFormat::Bit24)
        for (int y = 0; y < picture.height(); ++y) {
            const uint8_t* p = picture.row(y);
            for (int x = 0; x < picture.width(); ++x, p += 3)
                histogram.add(uint8_t((p[0] + p[1] + p[2]) / 3));
        }
    histogram.computeStatistics();
    return histogram;
}

} // namespace sift
