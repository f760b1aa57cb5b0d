#pragma once

#include "acquisition/scan_stop.h"
#include "acquisition/scanned_image.h"
#include "acquisition/scanner_types.h"
#include "base/progress.h"

#include <optional>
#include <string>
#include <vector>

namespace sift::scan {

class ScannerManager;

/// What a transfer ended with.
struct AcquireResult {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Failed;
    ScannedImage image; ///< filled when Done
    std::string message; ///< the device's reason when Failed
};

/// One scanner: the choices for the next scan, and the device itself while it is open.
///
/// The choices (mode, resolution, whether the options window and the progress are shown) are
/// kept by the object and survive close(), so a caller can open the device to set them up,
/// close it, and scan later: acquire() opens the device again, carries the choices into the
/// device's options and reads the picture. Use from one thread at a time; only the ScanStop
/// passed to a transfer may be used from another thread.
class ScannerSource {
public:
    explicit ScannerSource(ScannerManager& manager);
    ~ScannerSource();
    ScannerSource(const ScannerSource&) = delete;
    ScannerSource& operator=(const ScannerSource&) = delete;

    /// Opens the device named remembered, or the manager's first device when that one is not
    /// listed (or the name is empty). Returns false when there is no device or it cannot be opened.
    bool openDefault(const std::string& remembered);
    /// Opens the named device; false when it cannot be opened.
    bool open(const std::string& deviceName);
    bool isOpen() const { return m_handle != nullptr; }
    /// Closes the device; the choices and the name stay.
    void close();

    /// Whether the device's options window can be left out: always, as that window is ours.
    bool canHideOptionsWindow() const { return true; }
    void setShowOptionsWindow(bool show) { m_showOptionsWindow = show; }
    bool showOptionsWindow() const { return m_showOptionsWindow; }
    void setShowProgress(bool show) { m_showProgress = show; }
    bool showProgress() const { return m_showProgress; }
    /// The mode for the next scan; nothing leaves the device's own mode.
    void setMode(std::optional<ScanMode> mode) { m_mode = mode; }
    std::optional<ScanMode> mode() const { return m_mode; }
    /// The resolution in dpi for the next scan; nothing leaves the device's own.
    void setResolution(std::optional<double> dpi) { m_resolution = dpi; }
    std::optional<double> resolution() const { return m_resolution; }

    /// The name the user knows the device by (vendor and model), kept after close().
    const std::string& sourceName() const { return m_sourceName; }
    /// The manager's name of the device ("test:0"), kept after close().
    const std::string& deviceName() const { return m_deviceName; }

    /// Opens the device again if needed and carries the chosen mode and resolution into its
    /// options. False when the device cannot be opened. Choices the device cannot take exactly
    /// are brought to its nearest value (a resolution) or left as the device has them (a mode
    /// it does not offer at all).
    bool prepare();
    /// The options of the open device for the options window; empty when closed.
    std::vector<DeviceOption> options() const;
    /// Sets one option of the open device (numbers for Bool/Int/Fixed, text for String, any
    /// value presses a Button). Returns false when the device refuses.
    bool setOption(int index, double number);
    bool setOption(int index, const std::string& text);
    /// The resolution the open device will scan at, in dpi; nothing when it has none.
    std::optional<double> currentResolution() const;

    /// Reads one picture from the prepared device and closes it. The progress runs over the
    /// bytes of the transfer; progress.step returning false or stop.requestStop() cancels it.
    /// In Palette mode the colour scan is reduced to 8 bits; in Lineart and Gray mode a deeper
    /// transfer is brought to 1 or 8 bits.
    AcquireResult transfer(Progress& progress, ScanStop& stop);
    /// prepare() and transfer() in one; Failed with a message when the device cannot be opened.
    AcquireResult acquire(Progress& progress, ScanStop& stop);

private:
    AcquireResult transferFrames(Progress& progress, ScanStop& stop);
    int findOption(const char* name) const;
    bool setModeOptions(ScanMode mode);
    bool setResolutionOption(double dpi);
    std::optional<double> numberOption(int index) const;
    bool setNumberOption(int index, double value);
    bool setTextOption(int index, const std::string& value);

    ScannerManager& m_manager;
    void* m_handle = nullptr;
    std::string m_deviceName;
    std::string m_sourceName;
    bool m_showOptionsWindow = true;
    bool m_showProgress = true;
    std::optional<ScanMode> m_mode;
    std::optional<double> m_resolution;
};

} // namespace sift::scan
