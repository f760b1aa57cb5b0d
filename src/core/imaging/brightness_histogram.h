#pragma once

#include <array>
#include <cstdint>

namespace sift {

class Picture;

/// Counts of the values 0..255 (for instance pixel brightness) and the statistics of that
/// distribution. Add every value first, then call computeStatistics() once; the statistics read
/// before that call are 0.
///
/// computeStatistics() works on the counters in this order:
/// - low and high: the first and the last value with a non-zero count, scanning up from 0 and down
///   from 255 (255 and 0 when every count is 0);
/// - mode: the first strict maximum of the counts from low to high (low itself when empty);
/// - total and mean over low..high (mean 0 when total is 0);
/// - when total >= 2: variance = sum (v - mean)^2 count / (total - 1), standard deviation = sqrt(variance),
///   m2 = variance (total - 1) / total, m3 and m4 = sum (v - mean)^3|4 count / total,
///   skewness = m3 / m2^1.5 and kurtosis = m4 / m2^2, both 0 when m2 is 0; with total < 2 all five are 0;
/// - median: from v = low on, the running sum of counts[low..v] is taken while it is below
///   total div 2 + 1 and v < 255; so the median is the first value at which that sum reaches
///   total div 2 + 1, and 255 for an empty histogram;
/// - background share: below / (below + above), the counts of the values v < mean + skewness against
///   those of v >= mean + skewness (0 for an empty histogram, where both are 0).
class BrightnessHistogram {
public:
    void add(uint8_t value) { ++m_counts[value]; }
    uint32_t count(uint8_t value) const { return m_counts[value]; }
    /// Sum of the 256 counters (32 bits: more than 4 294 967 295 values are outside the model).
    uint32_t total() const;

    void computeStatistics();

    uint8_t low() const { return m_low; }
    uint8_t high() const { return m_high; }
    uint8_t mode() const { return m_mode; }
    uint8_t median() const { return m_median; }
    double mean() const { return m_mean; }
    double variance() const { return m_variance; }
    double standardDeviation() const { return m_standardDeviation; }
    double skewness() const { return m_skewness; }
    double kurtosis() const { return m_kurtosis; }
    double backgroundShare() const { return m_backgroundShare; }

private:
    std::array<uint32_t, 256> m_counts {};
    uint8_t m_low = 0;
    uint8_t m_high = 0;
    uint8_t m_mode = 0;
    uint8_t m_median = 0;
    double m_mean = 0;
    double m_variance = 0;
    double m_standardDeviation = 0;
    double m_skewness = 0;
    double m_kurtosis = 0;
    double m_backgroundShare = 0;
};

/// The histogram of the brightness (B + G + R) div 3 of every pixel of a 24-bit picture, statistics
/// computed; other depths give an empty histogram.
BrightnessHistogram brightnessHistogram(const Picture& picture);

} // namespace sift
