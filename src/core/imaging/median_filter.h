#pragma once

#include "imaging/adjust_outcome.h"
#include "imaging/picture.h"
#include "base/progress.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sift {

/// Levels of the median filter; level a uses the window side n = 2a + 1 (3, 5, 7 or 9).
inline constexpr int kMedianFilterMinLevel = 1;
inline constexpr int kMedianFilterMaxLevel = 4;

/// A byte buffer of fixed capacity kept in descending order by insertion: a new value goes to the end
/// and moves left past every smaller value. The median is the element at the middle index capacity / 2.
class OrderArray {
public:
    explicit OrderArray(int capacity = 0) { setCapacity(capacity); }
    void setCapacity(int capacity);
    void clear() { m_size = 0; }
    void insert(uint8_t value);
    uint8_t median() const { return m_values[std::size_t(m_values.size() / 2)]; }

private:
    std::vector<uint8_t> m_values;
    int m_size = 0;
};

/// The order buffer of two-level pictures: zeros are written from the front, other values from the
/// back. The element at the middle index capacity / 2 is 0 exactly when more than half of the values
/// are 0; otherwise it is the non-zero value inserted (capacity / 2)-th (0-based) for an odd capacity.
class OrderBinArray {
public:
    explicit OrderBinArray(int capacity = 0) { setCapacity(capacity); }
    void setCapacity(int capacity);
    void clear() { m_zeros = m_others = 0; }
    void insert(uint8_t value);
    uint8_t median() const { return m_values[std::size_t(m_values.size() / 2)]; }

private:
    std::vector<uint8_t> m_values;
    int m_zeros = 0;
    int m_others = 0;
};

/// 256 counters, one per value. The median of t values is the smallest value v whose cumulative
/// count reaches t / 2 + 1 (whole-number division).
class MedianCounter {
public:
    void clear() { m_counts.fill(0); }
    void add(uint8_t value) { ++m_counts[value]; }
    void remove(uint8_t value) { --m_counts[value]; }
    uint8_t median(uint32_t t) const;

private:
    std::array<uint32_t, 256> m_counts {};
};

/// The three median filters. Each works in place on a 24-bit picture in three phases, per channel
/// (the two-level one reads the blue byte and writes the result to all three); a = level, n = 2a + 1:
/// 1. border rows a - 1 .. 0 and H - 1 .. H - 1 - a: for every window position x = 0 .. W - n along
///    the row, the median of the n values is written to (x + a, row);
/// 2. border columns 0 .. a - 1 and W - 1 - a .. W - 1: for every window of n rows with top s, the
///    median of the n values of the column is written to (column, s + a);
/// 3. interior: for s = 0 .. H - n from the top (one progress step each) and x = 0 .. W - n from the
///    left, the median of the n x n values is written to (x + a, s + a).
/// Every write is seen by the windows after it, so the orders matter:
///   Sorting:  phase 1 left to right, phase 2 bottom window first (tops H - n .. 0);
///   Counting: phase 1 right to left, phase 2 top window first (tops 0 .. H - n);
///   TwoLevel: as Sorting, medians by OrderBinArray.
/// Phase 3 keeps one histogram per channel (or a count of zeros) of the current window, slid one
/// column at a time and updated whenever the window's centre is written, so a pixel costs O(n), not
/// O(n^2); the values are those of taking each window's median afresh.
enum class MedianVariant : uint8_t { Sorting, Counting, TwoLevel };

/// Runs one variant on a 24-bit picture of at least n x n pixels with level 1..4; progress positions
/// 1 .. H - n + 1 after each interior row (begin/end are the caller's). Returns false when progress
/// asked to stop.
bool runMedian(Picture& picture, int level, MedianVariant variant, Progress& progress);

/// The median filter of the filter window: a picture smaller than the window is left alone
/// (TooSmall). A 1-bit picture is converted to 24 bits, filtered by the two-level median and made
/// 1-bit again (black/white palette, brightness >= 128 white; converted stays false when done);
/// other depths are converted to 24 bits (converted set) and filtered by the sorting median for
/// levels 1 and 2 and the counting median for levels 3 and 4. Progress runs 0 .. H - n + 1.
/// On Cancelled the picture holds a partial 24-bit result, which the caller restores.
AdjustResult medianFilter(Picture& picture, int level, Progress& progress);

} // namespace sift
