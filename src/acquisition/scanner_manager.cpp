/*
 * Reference-counts the SANE library across ScannerManager objects under one process-wide mutex.
 * The first constructor calls sane_init and records whether it succeeded, and the last destructor
 * calls sane_exit only if it did. Device lists from sane_get_devices are copied into owned
 * strings, with null fields becoming empty.
 */
#include "acquisition/scanner_manager.h"

#include <sane/sane.h>

#include <mutex>

namespace sift::scan {

namespace {

std::mutex g_libraryMutex;
int g_libraryUsers = 0;
// Holds the result of the single sane_init. Every manager made while the count is above zero
// copies it, so a failed init stays failed until all managers are gone.
bool g_libraryAnswered = false;

} // namespace

std::string ScannerDevice::displayName() const
{
    std::string shown = vendor;
    if (!model.empty())
        shown += (shown.empty() ? "" : " ") + model;
    // Example: an empty vendor with model "X" gives "X"; when both are empty, the device name is
    // returned.
    return shown.empty() ? name : shown;
}

ScannerManager::ScannerManager(ApplicationIdentity identity)
    : m_identity(std::move(identity))
{
    std::lock_guard lock(g_libraryMutex);
    if (g_libraryUsers++ == 0) {
        SANE_Int version = 0;
        g_libraryAnswered = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    m_answered = g_libraryAnswered;
}

ScannerManager::~ScannerManager()
{
    std::lock_guard lock(g_libraryMutex);
    if (--g_libraryUsers == 0) {
        if (g_libraryAnswered)
            sane_exit();
        g_libraryAnswered = false;
    }
}

std::vector<ScannerDevice> ScannerManager::devices() const
{
    std::vector<ScannerDevice> list;
    if (!m_answered)
        return list;
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
        return list;
    for (const SANE_Device** d = devices; *d; ++d) {
        const SANE_Device& device = **d;
        list.push_back({ device.name ? device.name : "", device.vendor ? device.vendor : "",
            device.model ? device.model : "", device.type ? device.type : "" });
    }
    return list;
}

std::optional<ScannerDevice> ScannerManager::defaultDevice(const std::string& remembered) const
{
    const std::vector<ScannerDevice> list = devices();
    if (list.empty())
        return std::nullopt;
    for (const ScannerDevice& device : list)
        if (device.name == remembered)
            return device;
    return list.front();
}

bool scannersAvailable()
{
    const ScannerManager manager;
    return manager.answered() && !manager.devices().empty();
}

} // namespace sift::scan
