#pragma once

#include "acquisition/scanner_types.h"

#include <string>
#include <vector>

namespace sift::scan {

/// Keeps the device manager (the SANE library) initialised for its lifetime: sane_init when
/// the first manager is made, sane_exit when the last one goes. Each initialisation reads
/// dll.conf again, but the library takes the configuration folder (SANE_CONFIG_DIR) only once
/// per process. Not for concurrent use from
/// several threads; one thread at a time may use it and the sources opened under it.
class ScannerManager {
public:
    explicit ScannerManager(ApplicationIdentity identity = {});
    ~ScannerManager();
    ScannerManager(const ScannerManager&) = delete;
    ScannerManager& operator=(const ScannerManager&) = delete;

    /// True when the library initialised.
    bool answered() const { return m_answered; }
    /// The devices the manager finds now (local and network ones); empty when it did not answer.
    std::vector<ScannerDevice> devices() const;
    /// The device to use by default: remembered when the manager still lists it, else the first
    /// listed device; nothing when there is none.
    std::optional<ScannerDevice> defaultDevice(const std::string& remembered) const;

    const ApplicationIdentity& identity() const { return m_identity; }
    /// Replaces the identity kept for the windows (the device manager is not told).
    void registerApplication(const ApplicationIdentity& identity) { m_identity = identity; }

private:
    ApplicationIdentity m_identity;
    bool m_answered = false;
};

/// True when the device manager answers and lists at least one device. Initialises the
/// library for the question and leaves it as it was.
bool scannersAvailable();

} // namespace sift::scan
