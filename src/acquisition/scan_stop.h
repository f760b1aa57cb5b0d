#pragma once

#include <atomic>
#include <mutex>

namespace sift::scan {

/// Lets another thread stop a running transfer: requestStop() sets the flag and cancels the
/// device at once, so a transfer blocked inside the device returns instead of waiting for its
/// next poll. Thread-safe; one token serves one transfer at a time.
class ScanStop {
public:
    ScanStop() = default;
    ScanStop(const ScanStop&) = delete;
    ScanStop& operator=(const ScanStop&) = delete;

    /// Sets the flag and cancels the device that is transferring, if any.
    void requestStop();
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    /// Clears the flag for the next transfer.
    void reset() { m_stop.store(false, std::memory_order_release); }

    /// The transfer registers its device handle while it reads and unregisters it before the
    /// handle is closed, so requestStop() never cancels a closed handle.
    void attach(void* handle);
    void detach();

private:
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    void* m_handle = nullptr;
};

} // namespace sift::scan
