#pragma once

#include <cstddef>
#include <new>

namespace sift {

/// Allocates `bytes` for pixel data. Large blocks are mapped directly, aligned for transparent
/// huge pages and populated in the kernel in one go: page faults on fresh memory dominate the
/// time of decoding a large picture otherwise. Small blocks come from operator new. Throws
/// std::bad_alloc.
void* allocatePixelMemory(std::size_t bytes);
/// Releases a block from allocatePixelMemory; `bytes` must be the size it was asked for.
void releasePixelMemory(void* block, std::size_t bytes) noexcept;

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

    template <typename U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace sift
