#include "analysis/contour_store.h"

#include "base/pixel_allocator.h"

#include <algorithm>
#include <cassert>

namespace sift {

namespace {

// Direction code of the step (dx, dy), indexed [dy + 1][dx + 1]; 0 for no step.
constexpr uint8_t kCodeOfStep[3][3] = { { 8, 1, 2 }, { 7, 0, 3 }, { 6, 5, 4 } };

} // namespace

void ContourStore::Release::operator()(uint8_t* block) const noexcept
{
    releasePixelMemory(block, bytes);
}

std::size_t ContourStore::add(const std::vector<Point>& contour)
{
    Entry entry;
    entry.start = contour.empty() ? Point {} : contour.front();
    entry.count = contour.size();
    const std::size_t steps = contour.empty() ? 0 : contour.size() - 1;
    if (m_blockSize - m_blockUsed < steps) {
        // A new block: the first, then the second size, then twice the last one up to the largest size;
        // a longer contour gets its own size.
        const std::size_t next = m_blockSize == 0 ? kFirstBlock
            : m_blockSize < kSecondBlock          ? kSecondBlock
                                                  : std::min(2 * m_blockSize, kLargestBlock);
        const std::size_t size = std::max(next, steps);
        m_blocks.emplace_back(static_cast<uint8_t*>(allocatePixelMemory(size)), Release { size });
        m_blockSize = size;
        m_blockUsed = 0;
    }
    uint8_t* codes = steps == 0 ? nullptr : m_blocks.back().get() + m_blockUsed;
    m_blockUsed += steps;
    for (std::size_t i = 1; i < contour.size(); ++i) {
        const int dx = contour[i].x - contour[i - 1].x;
        const int dy = contour[i].y - contour[i - 1].y;
        assert(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1);
        codes[i - 1] = kCodeOfStep[dy + 1][dx + 1];
    }
    entry.codes = codes;
    m_entries.push_back(entry);
    return m_entries.size() - 1;
}

void ContourStore::get(std::size_t id, std::vector<Point>& out) const
{
    const Entry& entry = m_entries[id];
    out.clear();
    if (entry.count == 0)
        return;
    out.reserve(entry.count);
    Point p = entry.start;
    out.push_back(p);
    const uint8_t* code = entry.codes;
    for (std::size_t i = 1; i < entry.count; ++i, ++code) {
        p.x += kDirectionX[*code];
        p.y += kDirectionY[*code];
        out.push_back(p);
    }
}

} // namespace sift
