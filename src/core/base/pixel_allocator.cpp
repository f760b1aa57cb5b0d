#include "base/pixel_allocator.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

// Under AddressSanitizer every block goes through operator new so that overruns stay visible.
#if defined(__SANITIZE_ADDRESS__)
#define SIFT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIFT_ASAN 1
#endif
#endif
#ifndef SIFT_ASAN
#define SIFT_ASAN 0
#endif

namespace sift {

namespace {

std::atomic<std::size_t> g_inUse { 0 };

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Blocks from this size on are mapped directly (never under AddressSanitizer).
constexpr std::size_t kMapThreshold = SIFT_ASAN ? std::size_t(-1) : std::size_t(1) << 20;

std::size_t mappedLength(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

std::size_t pixelMemoryInUse() noexcept
{
    return g_inUse.load(std::memory_order_relaxed);
}

void* allocatePixelMemory(std::size_t bytes)
{
    void* block = nullptr;
    if (bytes >= kMapThreshold) {
        const std::size_t length = mappedLength(bytes);
        if (length < bytes || length > std::size_t(-1) - kHugePage)
            throw std::bad_alloc();
        // Map one huge page more than needed, then trim both ends to a 2 MiB-aligned block.
        void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        const std::uintptr_t end = start + length + kHugePage;
        if (end > aligned + length)
            ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
        block = reinterpret_cast<void*>(aligned);
        // Both hints are best effort: kernels without them still give working memory.
        ::madvise(block, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        ::madvise(block, length, MADV_POPULATE_WRITE);
#endif
    } else {
        block = ::operator new(bytes);
        std::memset(block, 0, bytes);
    }
    g_inUse.fetch_add(bytes, std::memory_order_relaxed);
    return block;
}

void releasePixelMemory(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    g_inUse.fetch_sub(bytes, std::memory_order_relaxed);
    if (bytes >= kMapThreshold) {
        ::munmap(block, mappedLength(bytes));
        return;
    }
    ::operator delete(block);
}

} // namespace sift
