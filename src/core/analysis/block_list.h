#pragma once

#include "base/pixel_allocator.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace sift {

/// An append-only list of plain values kept in blocks that never move, so appending never copies what
/// is there. Block 0 holds kFirst values, enough for a small run; every further block holds kLarge
/// values, about 6 MiB, which the picture layer's allocator maps directly and hands out already
/// faulted in. Fresh memory faulted in page by page costs far more than that (about 10 us a page on a
/// virtual machine), and equal blocks waste at most one block where doubling wastes up to half.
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
    // The allocator maps blocks from 1 MiB on, in whole 2 MiB pages: a block just under 6 MiB is mapped
    // and fills its three pages.
    static constexpr std::size_t kLarge = (std::size_t(6) << 20) / sizeof(T); // values in block k >= 1

    struct Release {
        std::size_t bytes = 0;
        void operator()(T* block) const noexcept { releasePixelMemory(block, bytes); }
    };

    struct Place {
        std::size_t block;
        std::size_t offset;
    };
    // Block k >= 1 starts at value kFirst + kLarge * (k - 1).
    static Place locate(std::size_t i)
    {
        if (i < kFirst)
            return { 0, i };
        const std::size_t j = i - kFirst;
        return { j / kLarge + 1, j % kLarge };
    }
    static std::size_t blockBytes(std::size_t block) { return sizeof(T) * (block == 0 ? kFirst : kLarge); }
    static T* allocateBlock(std::size_t block) { return static_cast<T*>(allocatePixelMemory(blockBytes(block))); }

    std::vector<std::unique_ptr<T[], Release>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace sift
