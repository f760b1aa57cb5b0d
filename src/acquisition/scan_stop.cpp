#include "acquisition/scan_stop.h"

#include <sane/sane.h>

namespace sift::scan {

void ScanStop::requestStop()
{
    m_stop.store(true, std::memory_order_release);
    std::lock_guard lock(m_mutex);
    // The device interface allows cancelling from another thread while a read is in progress.
    if (m_handle)
        sane_cancel(static_cast<SANE_Handle>(m_handle));
}

void ScanStop::attach(void* handle)
{
    std::lock_guard lock(m_mutex);
    m_handle = handle;
    if (m_stop.load(std::memory_order_acquire) && m_handle)
        sane_cancel(static_cast<SANE_Handle>(m_handle));
}

void ScanStop::detach()
{
    std::lock_guard lock(m_mutex);
    m_handle = nullptr;
}

} // namespace sift::scan
