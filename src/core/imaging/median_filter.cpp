/*
 * Applies a median filter with window n = 2a + 1. medianFilter converts the picture to 24-bit and
 * picks a variant: two-level for 1-bit input, sorting for a <= 2, counting above that. runMedian
 * first calls borderPhases, which filters the edge rows and columns with one-dimensional medians
 * of n values. An interior routine then replaces each centre pixel with the median of its n x n
 * window. It scans window rows top to bottom and writes in place, so later windows see earlier
 * results. Progress counts one step per window row, and a 1-bit picture is converted back at the
 * end.
 */
#include "imaging/median_filter.h"

#include <algorithm>
#include <cstring>

namespace sift {

void OrderArray::setCapacity(int capacity)
{
    // At least one slot is allocated, even for a capacity of 0.
    m_values.assign(std::size_t(std::max(capacity, 1)), 0);
    m_size = 0;
}

// Keeps m_values[0 .. m_size) in descending order by shifting smaller values one place up. The
// caller inserts at most the capacity between clears.
void OrderArray::insert(uint8_t value)
{
    int i = m_size++;
    while (i > 0 && m_values[std::size_t(i - 1)] < value) {
        m_values[std::size_t(i)] = m_values[std::size_t(i - 1)];
        --i;
    }
    m_values[std::size_t(i)] = value;
}

void OrderBinArray::setCapacity(int capacity)
{
    m_values.assign(std::size_t(std::max(capacity, 1)), 0);
    clear();
}

// Zeros fill the buffer from the front and other values from the back in arrival order. The
// non-zero values are never sorted among themselves.
void OrderBinArray::insert(uint8_t value)
{
    if (value == 0)
        m_values[std::size_t(m_zeros++)] = 0;
    else
        m_values[m_values.size() - 1 - std::size_t(m_others++)] = value;
}

// Walks the cumulative histogram to the first value whose running count reaches t / 2 + 1. For t =
// 9 that is the 5th smallest. Returns 255 when the counts hold fewer values than the target.
uint8_t MedianCounter::median(uint32_t t) const
{
    const uint64_t target = t / 2 + 1;
    uint64_t sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += m_counts[std::size_t(v)];
        if (sum >= target)
            return uint8_t(v);
    }
    return 255;
}

namespace {

// Median of values given by get(0 .. n-1), through the variant's order buffer.
template <class Buffer, class Get> uint8_t lineMedian(Buffer& buffer, int n, Get get)
{
    buffer.clear();
    for (int j = 0; j < n; ++j)
        buffer.insert(get(j));
    return buffer.median();
}

// Phases 1 and 2 (the border rows and columns), with buffer of capacity n.
template <class Buffer>
void borderPhases(Picture& picture, int a, bool rowsLeftToRight, bool columnsBottomFirst, bool twoLevel)
{
    const int n = 2 * a + 1;
    const int w = picture.width();
    const int h = picture.height();
    // Two-level pictures come from 1 bit, so their three channels are equal. Only blue is
    // filtered, and put writes the result to all three.
    const int channels = twoLevel ? 1 : 3;
    Buffer buffer(n);
    auto put = [&](uint8_t* px, int c, uint8_t value) {
        if (twoLevel)
            px[0] = px[1] = px[2] = value;
        else
            px[c] = value;
    };

    auto filterRow = [&](int y) {
        uint8_t* p = picture.row(y);
        for (int k = 0; k <= w - n; ++k) {
            // The direction matters because writes are in place, so later windows read centres
            // that are already filtered.
            const int x = rowsLeftToRight ? k : w - n - k;
            for (int c = 0; c < channels; ++c)
                put(p + 3 * (x + a), c, lineMedian(buffer, n, [&](int j) { return p[3 * (x + j) + c]; }));
        }
    };
    // The top rows run from a - 1 up to 0 and the bottom rows from h - 1 down to h - 1 - a. Each
    // is filtered horizontally only.
    for (int y = a - 1; y >= 0; --y)
        filterRow(y);
    for (int y = h - 1; y >= h - 1 - a; --y)
        filterRow(y);

    auto filterColumn = [&](int x) {
        for (int k = 0; k <= h - n; ++k) {
            const int s = columnsBottomFirst ? h - n - k : k;
            for (int c = 0; c < channels; ++c)
                put(picture.row(s + a) + 3 * x, c,
                    lineMedian(buffer, n, [&](int j) { return picture.row(s + j)[3 * x + c]; }));
        }
    };
    // Columns are filtered vertically after the row pass, so corner pixels take values the row
    // pass produced.
    for (int x = 0; x < a; ++x)
        filterColumn(x);
    for (int x = w - 1 - a; x < w; ++x)
        filterColumn(x);
}

// Histogram of one channel of the current window with the median tracked: m is the median and
// below the number of values less than m, so that below < rank <= below + counts[m].
struct SlidingMedian {
    std::array<uint16_t, 256> counts;
    int m = 0;
    int below = 0;
    int rank = 0;

    void reset(int t)
    {
        counts.fill(0);
        m = 0;
        below = 0;
        rank = t / 2 + 1;
    }
    void add(int v)
    {
        ++counts[std::size_t(v)];
        // below counts values less than m, so adding or removing such a value shifts it by one.
        below += v < m;
    }
    void remove(int v)
    {
        --counts[std::size_t(v)];
        below -= v < m;
    }
    int median()
    {
        // Moves m down while too many values lie below it, then up until the values through m
        // reach rank. Starting from m = 0 with the values 10, 10 and 20 and rank 2, it stops at
        // 10. The walk is short when the window changes little.
        while (below >= rank)
            below -= counts[std::size_t(--m)];
        while (below + counts[std::size_t(m)] < rank)
            below += counts[std::size_t(m++)];
        return m;
    }
};

// Phase 3 of the sorting and counting medians: every channel's median of the n x n window.
bool interiorColour(Picture& picture, int a, Progress& progress)
{
    const int n = 2 * a + 1;
    const int w = picture.width();
    const int h = picture.height();
    std::array<SlidingMedian, 3> hist;
    std::vector<uint8_t*> rows(static_cast<std::size_t>(n));
    for (int s = 0; s <= h - n; ++s) {
        for (int j = 0; j < n; ++j)
            rows[std::size_t(j)] = picture.row(s + j);
        for (int c = 0; c < 3; ++c)
            hist[std::size_t(c)].reset(n * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < 3 * n; ++i)
                hist[std::size_t(i % 3)].add(rows[std::size_t(j)][i]);
        uint8_t* centreRow = rows[std::size_t(a)];
        for (int x = 0; x <= w - n; ++x) {
            // Sliding one pixel right removes the column leaving on the left and adds the one
            // entering on the right.
            if (x > 0) {
                const int out = 3 * (x - 1);
                const int in = 3 * (x + n - 1);
                for (int j = 0; j < n; ++j) {
                    const uint8_t* r = rows[std::size_t(j)];
                    for (int c = 0; c < 3; ++c) {
                        hist[std::size_t(c)].remove(r[out + c]);
                        hist[std::size_t(c)].add(r[in + c]);
                    }
                }
            }
            uint8_t* centre = centreRow + 3 * (x + a);
            for (int c = 0; c < 3; ++c) {
                SlidingMedian& hc = hist[std::size_t(c)];
                const int value = hc.median();
                // The centre belongs to the current histogram and is rewritten in place. Swapping
                // its old value for the median keeps the counts equal to the pixels the next
                // window reads.
                if (centre[c] != value) {
                    hc.remove(centre[c]);
                    hc.add(value);
                    centre[c] = uint8_t(value);
                }
            }
        }
        // There is one step per window row; medianFilter sizes the run as h - n + 1.
        if (!progress.step(s + 1))
            return false;
    }
    return true;
}

// Phase 3 of the two-level median on the blue bytes, when they hold 0 and at most one other value:
// the median is 0 exactly when more than half of the window is 0, else that other value.
bool interiorTwoLevel(Picture& picture, int a, uint8_t other, Progress& progress)
{
    const int n = 2 * a + 1;
    const int w = picture.width();
    const int h = picture.height();
    // zeros > half means the zeros are a strict majority, for n = 3 more than 4 of 9.
    const int half = n * n / 2;
    std::vector<uint8_t*> rows(static_cast<std::size_t>(n));
    for (int s = 0; s <= h - n; ++s) {
        for (int j = 0; j < n; ++j)
            rows[std::size_t(j)] = picture.row(s + j);
        int zeros = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                zeros += rows[std::size_t(j)][3 * i] == 0;
        uint8_t* centreRow = rows[std::size_t(a)];
        for (int x = 0; x <= w - n; ++x) {
            if (x > 0)
                for (int j = 0; j < n; ++j) {
                    const uint8_t* r = rows[std::size_t(j)];
                    zeros += (r[3 * (x + n - 1)] == 0) - (r[3 * (x - 1)] == 0);
                }
            uint8_t* centre = centreRow + 3 * (x + a);
            // When the picture holds only zeros, zeros is always n * n, so the 255 in other is
            // never written.
            const uint8_t value = zeros > half ? 0 : other;
            // This keeps the count matching the in-place write, which windows to the right still
            // include.
            zeros += (value == 0) - (centre[0] == 0);
            centre[0] = centre[1] = centre[2] = value;
        }
        if (!progress.step(s + 1))
            return false;
    }
    return true;
}

// Phase 3 of the two-level median taken literally, for blue bytes with more than one non-zero value
// (the value at the middle then depends on the order of insertion).
bool interiorTwoLevelDirect(Picture& picture, int a, Progress& progress)
{
    const int n = 2 * a + 1;
    // The whole window is refilled for every pixel, which costs n * n inserts each.
    OrderBinArray buffer(n * n);
    for (int s = 0; s <= picture.height() - n; ++s) {
        for (int x = 0; x <= picture.width() - n; ++x) {
            buffer.clear();
            for (int j = 0; j < n; ++j) {
                const uint8_t* r = picture.row(s + j);
                for (int i = 0; i < n; ++i)
                    buffer.insert(r[3 * (x + i)]);
            }
            uint8_t* centre = picture.row(s + a) + 3 * (x + a);
            centre[0] = centre[1] = centre[2] = buffer.median();
        }
        if (!progress.step(s + 1))
            return false;
    }
    return true;
}

} // namespace

bool runMedian(Picture& picture, int level, MedianVariant variant, Progress& progress)
{
    // a is the radius, so level 2 gives a 5 x 5 window.
    const int a = std::clamp(level, kMedianFilterMinLevel, kMedianFilterMaxLevel);
    const int n = 2 * a + 1;
    // Pictures that are not 24-bit, or are smaller than the window, are left as they are and
    // reported as finished.
    if (picture.format() != PixelFormat::Bit24 || picture.width() < n || picture.height() < n)
        return true;
    switch (variant) {
    case MedianVariant::Sorting:
        borderPhases<OrderArray>(picture, a, true, true, false);
        return interiorColour(picture, a, progress);
    case MedianVariant::Counting:
        borderPhases<OrderArray>(picture, a, false, false, false);
        return interiorColour(picture, a, progress);
    case MedianVariant::TwoLevel: {
        // Writes only copy values already present, so the set of blue values never grows.
        std::array<bool, 256> seen {};
        for (int y = 0; y < picture.height(); ++y) {
            const uint8_t* r = picture.row(y);
            for (int x = 0; x < picture.width(); ++x)
                seen[r[3 * x]] = true;
        }
        int others = 0;
        uint8_t other = 255;
        // other ends as the largest non-zero blue value; it matters only when there is exactly one
        // such value.
        for (int v = 1; v < 256; ++v)
            if (seen[std::size_t(v)]) {
                ++others;
                other = uint8_t(v);
            }
        borderPhases<OrderBinArray>(picture, a, true, true, true);
        // With zeros and at most one other value, the median depends only on the number of zeros,
        // which allows the counting shortcut.
        return others <= 1 ? interiorTwoLevel(picture, a, other, progress)
                           : interiorTwoLevelDirect(picture, a, progress);
    }
    }
    return true;
}

AdjustResult medianFilter(Picture& picture, int level, Progress& progress)
{
    if (picture.empty())
        return { AdjustOutcome::EmptyPicture, false };
    const int a = std::clamp(level, kMedianFilterMinLevel, kMedianFilterMaxLevel);
    const int n = 2 * a + 1;
    if (picture.width() < n || picture.height() < n)
        return { AdjustOutcome::TooSmall, false };
    // A 1-bit picture takes the two-level path and is turned back into 1 bit. Other formats stay
    // 24-bit.
    const bool twoLevel = picture.format() == PixelFormat::Bit1;
    const bool wasBit24 = picture.format() == PixelFormat::Bit24;
    AdjustResult result;
    if (!wasBit24)
        picture = picture.toBit24();
    // Windows up to 5 x 5 sort their values; larger ones use the histogram walk.
    const MedianVariant variant = twoLevel ? MedianVariant::TwoLevel
        : a <= 2                           ? MedianVariant::Sorting
                                           : MedianVariant::Counting;
    bool finished;
    {
        ProgressRun run(progress, picture.height() - n + 1);
        finished = runMedian(picture, a, variant, progress);
    }
    result.converted = !wasBit24;
    // A cancelled 1-bit picture stays 24-bit with converted set, because the conversion back is
    // skipped.
    if (!finished) {
        result.outcome = AdjustOutcome::Cancelled;
        return result;
    }
    if (twoLevel) {
        picture = picture.toBit1();
        result.converted = false;
    }
    return result;
}

} // namespace sift
