#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace sift {

/// Allocates `bytes` for pixel data, zero-filled. Large blocks are mapped directly, aligned for
/// transparent huge pages and populated in the kernel in one go: page faults on fresh memory
/// dominate the time of decoding a large picture otherwise, and the kernel hands them out zeroed.
/// Small blocks come from operator new and are cleared here. Throws std::bad_alloc.
void* allocatePixelMemory(std::size_t bytes);
/// Releases a block from allocatePixelMemory; `bytes` must be the size it was asked for.
void releasePixelMemory(void* block, std::size_t bytes) noexcept;
/// The bytes allocated by allocatePixelMemory and not yet released, over all threads: what the
/// pictures and file buffers alive now hold (tests check that a cancelled run leaves none behind).
std::size_t pixelMemoryInUse() noexcept;

/// Standard allocator over allocatePixelMemory, for the pixel rows of pictures and file buffers.
template <typename T> struct PixelAllocator {
    using value_type = T;

    PixelAllocator() noexcept = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocatePixelMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { releasePixelMemory(p, n * sizeof(T)); }

    /// Value-initialising a trivial element is a no-op: allocate() hands out zeroed memory, so a
    /// vector sized with resize(n) is not written twice.
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) != 0 || !std::is_trivially_default_constructible_v<U>)
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace sift
