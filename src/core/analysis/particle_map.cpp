#include "analysis/particle_map.h"

#include "base/image_error.h"
#include "base/pixel_allocator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace sift {

namespace {

// For every byte value the eight map cells its bits give, most significant bit first.
struct BitExpansion {
    std::array<uint64_t, 256> ones {};
    std::array<uint64_t, 256> zeros {};
    BitExpansion()
    {
        for (int v = 0; v < 256; ++v) {
            uint8_t set[8];
            uint8_t clear[8];
            for (int i = 0; i < 8; ++i) {
                set[i] = uint8_t((v >> (7 - i)) & 1);
                clear[i] = uint8_t(1 - set[i]);
            }
            std::memcpy(&ones[std::size_t(v)], set, 8);
            std::memcpy(&zeros[std::size_t(v)], clear, 8);
        }
    }
};

const BitExpansion& bitExpansion()
{
    static const BitExpansion table;
    return table;
}

std::size_t cellCount(int width, int height)
{
    if (width < 0 || height < 0)
        throw ImageError("Недопустимый размер изображения.");
    return std::size_t(width) * std::size_t(height);
}

uint8_t* allocateCells(std::size_t count)
{
    return static_cast<uint8_t*>(allocatePixelMemory(std::max<std::size_t>(count, 1)));
}

// The first non-zero byte in [p, end), or end. Byte by byte up to an 8-byte boundary, then eight at a time.
const uint8_t* firstNonZero(const uint8_t* p, const uint8_t* end)
{
    while (p < end && (reinterpret_cast<std::uintptr_t>(p) & 7) != 0) {
        if (*p != 0)
            return p;
        ++p;
    }
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (word != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(word) / 8;
            else
                return p + std::countl_zero(word) / 8;
        }
        p += 8;
    }
    while (p < end && *p == 0)
        ++p;
    return p;
}

} // namespace

void ParticleMap::Release::operator()(uint8_t* cells) const noexcept
{
    releasePixelMemory(cells, bytes);
}

ParticleMap::ParticleMap(int width, int height)
    : ParticleMap(width, height, Uninitialised {})
{
    std::memset(m_cells.get(), 0, cellCount(width, height));
}

ParticleMap::ParticleMap(int width, int height, Uninitialised)
    : m_width(width)
    , m_height(height)
    , m_cells(allocateCells(cellCount(width, height)), Release { std::max<std::size_t>(cellCount(width, height), 1) })
{
}

void ParticleMap::clearFrame()
{
    if (m_width == 0 || m_height == 0)
        return;
    for (int y = 0; y < m_height; ++y) {
        at(0, y) = 0;
        at(m_width - 1, y) = 0;
    }
    std::memset(m_cells.get(), 0, std::size_t(m_width));
    std::memset(m_cells.get() + index(0, m_height - 1), 0, std::size_t(m_width));
}

ParticleMap ParticleMap::fromBit1(const Picture& picture, bool backgroundIsBlack)
{
    if (picture.format() != PixelFormat::Bit1)
        throw ImageError("Изображение не бинарное!");
    const int w = picture.width();
    const int h = picture.height();
    ParticleMap map(w, h, Uninitialised {});
    if (w == 0 || h == 0)
        return map;
    const auto& table = backgroundIsBlack ? bitExpansion().ones : bitExpansion().zeros;
    const int bytesRead = (w - 1) / 8;
    const std::size_t readCells = std::size_t(bytesRead) * 8;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.row(y);
        uint8_t* dst = map.m_cells.get() + map.index(0, y);
        for (int b = 0; b < bytesRead; ++b)
            std::memcpy(dst + 8 * std::size_t(b), &table[src[b]], 8);
        std::memset(dst + readCells, 0, std::size_t(w) - readCells);
    }
    map.clearFrame();
    return map;
}

// The cell of a pixel whose channel sum is s: firstWeight when s passes the first cut, plus secondWeight
// when it passes the second; "passes" is s >= cut when rising, s < cut otherwise. Cuts lie in 0 .. 766.
struct ChannelSumSteps {
    bool rising = true;
    int firstCut = 766;
    int secondCut = 766;
    uint8_t firstWeight = 1;
    uint8_t secondWeight = 1;

    uint8_t cell(int sum) const
    {
        const bool first = rising ? sum >= firstCut : sum < firstCut;
        const bool second = rising ? sum >= secondCut : sum < secondCut;
        return uint8_t((first ? firstWeight : 0) + (second ? secondWeight : 0));
    }
};

namespace {

// A cut on the brightness m = sum div 3 as a cut on the sum: m > level is sum >= 3 level + 3, m < k is
// sum < 3 k.
int aboveCut(int level)
{
    return std::clamp(3 * level + 3, 0, 766);
}
int belowCut(int k)
{
    return std::clamp(3 * k, 0, 766);
}

// n cells of a row from n pixels of 24 bits, by a table over the sums.
void stepRowByTable(const uint8_t* src, uint8_t* dst, int n, const std::array<uint8_t, 766>& cellOfSum)
{
    for (int x = 0; x < n; ++x, src += 3)
        dst[x] = cellOfSum[std::size_t(src[0]) + src[1] + src[2]];
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define SIFT_STEP_ROW_AVX2 1
// The same with the steps compared directly: the compiler turns this loop into AVX2 code (the pixels'
// channels gathered by byte shuffles, 16-bit sums, two compares), about four times fewer instructions
// than the table's lookups. Plain C++, so it gives exactly what the table gives.
__attribute__((target("avx2"))) void stepRowAvx2(
    const uint8_t* __restrict src, uint8_t* __restrict dst, int n, ChannelSumSteps steps)
{
    const uint16_t c1 = uint16_t(steps.firstCut);
    const uint16_t c2 = uint16_t(steps.secondCut);
    const uint8_t w1 = steps.firstWeight;
    const uint8_t w2 = steps.secondWeight;
    if (steps.rising) {
        for (int x = 0; x < n; ++x) {
            const uint16_t s = uint16_t(src[3 * x] + src[3 * x + 1] + src[3 * x + 2]);
            dst[x] = uint8_t((s >= c1 ? w1 : 0) + (s >= c2 ? w2 : 0));
        }
    } else {
        for (int x = 0; x < n; ++x) {
            const uint16_t s = uint16_t(src[3 * x] + src[3 * x + 1] + src[3 * x + 2]);
            dst[x] = uint8_t((s < c1 ? w1 : 0) + (s < c2 ? w2 : 0));
        }
    }
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

} // namespace

ParticleMap ParticleMap::fromChannelSumSteps(const Picture& picture, const ChannelSumSteps& steps)
{
    if (picture.format() != PixelFormat::Bit24)
        throw ImageError("Изображение должно быть 24-битным.");
    const int w = picture.width();
    const int h = picture.height();
    ParticleMap map(w, h, Uninitialised {});
    if (w == 0 || h == 0)
        return map;
    std::array<uint8_t, 766> cellOfSum {};
    for (int sum = 0; sum < 766; ++sum)
        cellOfSum[std::size_t(sum)] = steps.cell(sum);
#ifdef SIFT_STEP_ROW_AVX2
    const bool vector = haveAvx2();
#endif
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.row(y);
        uint8_t* dst = map.m_cells.get() + map.index(0, y);
#ifdef SIFT_STEP_ROW_AVX2
        if (vector)
            stepRowAvx2(src, dst, w - 1, steps);
        else
#endif
            stepRowByTable(src, dst, w - 1, cellOfSum);
        dst[w - 1] = 0;
    }
    map.clearFrame();
    return map;
}

ParticleMap ParticleMap::fromBrightness(const Picture& picture, int level, bool backgroundIsBlack)
{
    // Object when m > level (black background) or m < 255 - level (white background).
    ChannelSumSteps steps;
    steps.rising = backgroundIsBlack;
    steps.firstCut = backgroundIsBlack ? aboveCut(level) : belowCut(255 - level);
    steps.secondCut = backgroundIsBlack ? 766 : 0; // never passed
    return fromChannelSumSteps(picture, steps);
}

ParticleMap ParticleMap::fromTwoLevels(const Picture& picture, int level, int inner, bool backgroundIsBlack)
{
    // 2 when m passes the inner level, else 1 when it passes the level. With inner above level the cells
    // are the sum of the two steps; otherwise passing the level implies passing the inner level, and
    // the cell is 2 exactly when the inner level is passed.
    ChannelSumSteps steps;
    steps.rising = backgroundIsBlack;
    steps.firstCut = backgroundIsBlack ? aboveCut(level) : belowCut(255 - level);
    steps.secondCut = backgroundIsBlack ? aboveCut(inner) : belowCut(255 - inner);
    if (inner <= level) {
        steps.firstWeight = 0;
        steps.secondWeight = 2;
    }
    return fromChannelSumSteps(picture, steps);
}

bool ParticleMap::findNext(int& x, int& y) const
{
    if (m_width == 0 || m_height == 0 || y >= m_height)
        return false;
    const uint8_t* const begin = m_cells.get();
    const uint8_t* const end = begin + std::size_t(m_width) * std::size_t(m_height);
    const uint8_t* const p = firstNonZero(begin + index(x, y), end);
    if (p == end)
        return false;
    const std::size_t at = std::size_t(p - begin);
    y = int(at / std::size_t(m_width));
    x = int(at % std::size_t(m_width));
    return true;
}

bool ParticleMap::findNextOne(int& x, int& y) const
{
    if (m_width == 0 || m_height == 0 || y >= m_height)
        return false;
    const uint8_t* const begin = m_cells.get();
    const std::size_t from = index(x, y);
    const std::size_t size = std::size_t(m_width) * std::size_t(m_height);
    const void* const p = std::memchr(begin + from, 1, size - from);
    if (p == nullptr)
        return false;
    const std::size_t at = std::size_t(static_cast<const uint8_t*>(p) - begin);
    y = int(at / std::size_t(m_width));
    x = int(at % std::size_t(m_width));
    return true;
}

} // namespace sift
