#pragma once

#include "imaging/pixel_allocator.h"

#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace sift {

/// An append-only list of plain values kept in blocks that never move: block k holds kFirst * 2^k
/// values, so appending never copies what is there and needs no more than twice the memory used. The
/// blocks come from the picture layer's allocator, which hands out large blocks already faulted in;
/// the engine's per-particle lists for 200 000 particles would otherwise be faulted in page by page.
template <typename T> class BlockList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    /// An empty list.
    BlockList() = default;
    /// Takes over the blocks of other, which is left empty.
    BlockList(BlockList&& other) noexcept
        : m_blocks(std::move(other.m_blocks))
        , m_size(std::exchange(other.m_size, 0))
    {
    }
    /// Drops this list's values and takes over the blocks of other, which is left empty.
    BlockList& operator=(BlockList&& other) noexcept
    {
        m_blocks = std::move(other.m_blocks);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    /// Number of values.
    std::size_t size() const { return m_size; }
    /// True without values.
    bool empty() const { return m_size == 0; }

    /// Appends value; throws std::bad_alloc when a new block cannot be had.
    void push_back(const T& value)
    {
        const auto [block, offset] = locate(m_size);
        if (block == m_blocks.size())
            m_blocks.emplace_back(allocateBlock(block), Release { blockBytes(block) });
        m_blocks[block].get()[offset] = value;
        ++m_size;
    }

    /// Value i (no bounds check).
    T& operator[](std::size_t i)
    {
        const auto [block, offset] = locate(i);
        return m_blocks[block].get()[offset];
    }
    const T& operator[](std::size_t i) const
    {
        const auto [block, offset] = locate(i);
        return m_blocks[block].get()[offset];
    }

private:
    static constexpr std::size_t kFirst = 256; // values in block 0

    struct Release {
        std::size_t bytes = 0;
        void operator()(T* block) const noexcept { releasePixelMemory(block, bytes); }
    };

    struct Place {
        std::size_t block;
        std::size_t offset;
    };
    // Block k starts at value kFirst * (2^k - 1).
    static Place locate(std::size_t i)
    {
        const std::size_t q = i / kFirst + 1;
        const std::size_t block = std::size_t(std::bit_width(q)) - 1;
        return { block, i - kFirst * ((std::size_t(1) << block) - 1) };
    }
    static std::size_t blockBytes(std::size_t block) { return sizeof(T) * (kFirst << block); }
    static T* allocateBlock(std::size_t block) { return static_cast<T*>(allocatePixelMemory(blockBytes(block))); }

    std::vector<std::unique_ptr<T[], Release>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace sift
