/*
 * Sizes a worker pool by cores, items and the free memory read from /proc/meminfo.
 */
#include "base/ordered_pool.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace sift {

std::size_t availableMemoryBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::size_t value = 0;
    std::string unit;
    // Each line reads "key value kB"; getline drops the unit, hence ×1024. No such line, or no
    // file, gives 0.
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return 0;
}

int boundedWorkerCount(int requested, std::size_t items, std::size_t bytesPerItem)
{
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    int n = requested <= 0 ? cores : std::min(requested, cores);
    n = int(std::min<std::size_t>(std::size_t(n), std::max<std::size_t>(items, 1)));
    const std::size_t freeBytes = availableMemoryBytes();
    if (freeBytes > 0 && bytesPerItem > 0) {
        // For example, 8192 MiB free and 500 MiB per item gives 6144 / 500 = 12 workers. A result
        // of 0 is raised to 1 below.
        const std::size_t byMemory = freeBytes / 4 * 3 / bytesPerItem;
        n = int(std::min<std::size_t>(std::size_t(n), byMemory));
    }
    return std::max(n, 1);
}

} // namespace sift
