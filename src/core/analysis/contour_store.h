#pragma once

#include "analysis/block_list.h"
#include "analysis/contour_tracer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sift {

/// The contour lists of one run, kept compactly: the start point of each and one byte per step
/// (its direction code). A traced contour only ever steps to an 8-neighbour, so nothing is lost. The
/// codes go into blocks that are never moved, so the store grows without copying what it holds; the
/// blocks double in size up to a few MiB and come from the picture layer's allocator, which hands out
/// large blocks already faulted in.
class ContourStore {
public:
    /// Stores a contour whose consecutive points are 8-neighbours; returns its id (0, 1, 2, ...).
    std::size_t add(const std::vector<Point>& contour);
    /// Replaces out by the points of contour id.
    void get(std::size_t id, std::vector<Point>& out) const;
    /// Number of points of contour id.
    std::size_t pointCount(std::size_t id) const { return m_entries[id].count; }
    /// First point of contour id.
    Point start(std::size_t id) const { return m_entries[id].start; }
    /// Number of contours stored.
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        Point start;
        std::size_t count = 0;
        const uint8_t* codes = nullptr; // count - 1 codes inside one block
    };
    struct Release {
        std::size_t bytes = 0;
        void operator()(uint8_t* block) const noexcept;
    };
    // The first block serves small runs; from the second on blocks are at least the size that the
    // allocator maps and populates in one go, as fresh memory faulted in page by page costs more.
    static constexpr std::size_t kFirstBlock = std::size_t(1) << 16;
    static constexpr std::size_t kSecondBlock = std::size_t(4) << 20;
    static constexpr std::size_t kLargestBlock = std::size_t(8) << 20;
    BlockList<Entry> m_entries;
    std::vector<std::unique_ptr<uint8_t[], Release>> m_blocks;
    std::size_t m_blockUsed = 0; // bytes used in the last block
    std::size_t m_blockSize = 0; // size of the last block
};

} // namespace sift
