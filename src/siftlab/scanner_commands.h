#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace sift::scan {
class ScannerManager;
class ScannerSource;
class ScannedImage;
class ScanStop;
struct AcquireResult;
} // namespace sift::scan

namespace siftlab {

class ScanOptionsWindow;
class ToolHost;
class Workspace;

/// The three scanner commands of the main window (scan, choose the scanner, scan options) and
/// the probe of the device manager at start-up.
///
/// The probe runs on a worker thread, so a slow device manager (network scanners) does not hold
/// up the start; when it answers with at least one device the manager is kept for the run,
/// TwainAvailable is set and NScan, NSelect and N7 are enabled. The transfer of a scan runs on a
/// worker thread too; meanwhile the program takes no input but Esc, which stops the transfer.
/// The default scanner is remembered under key "Device" of section "scanner".
class ScannerCommands : public QObject {
    Q_OBJECT
public:
    explicit ScannerCommands(ToolHost& main);
    ~ScannerCommands() override;

    /// Start-up: asks the device manager on a worker thread; probeFinished() is emitted after the
    /// commands were enabled (or left disabled).
    void probe();
    bool probing() const { return m_probe != nullptr; }
    /// Whether a scan is in progress (its transfer running).
    bool scanning() const { return m_scanning; }

    /// One scan with the stored scan options.
    void scan();
    /// From the menu and the options dialog's BSelect: the choice of the default scanner.
    void selectSource();
    /// The scan options dialog, modal; it stores its settings unless cancelled.
    void showOptions();

    /// The remembered default scanner (the manager's name); empty when none was chosen.
    static QString rememberedDevice();
    static void rememberDevice(const QString& name);

Q_SIGNALS:
    void probeFinished(bool available);

private:
    void probeDone();
    // The parts of a scan: the stored options carried into the default scanner (false when it
    // does not open), the transfer, the scan taken as the picture (false without the memory for
    // it), shown as the source picture and, when the options say so, written into a file (its
    // path, or empty when not written).
    bool openWithOptions(sift::scan::ScannerSource& source, const ScanOptionsWindow& options);
    sift::scan::AcquireResult acquire(sift::scan::ScannerSource& source);
    bool takeScannedPicture(sift::scan::ScannedImage& native);
    void showScan(const sift::scan::ScannedImage& native, const ScanOptionsWindow& options, const QString& scannerName);
    QString writeScanFile(const sift::scan::ScannedImage& native, const ScanOptionsWindow& options);
    void bringMainWindowForward();

    ToolHost& m_main;
    Workspace& m_ws;
    std::unique_ptr<sift::scan::ScannerManager> m_manager;
    std::unique_ptr<sift::scan::ScannerManager> m_probed; // written by the probe thread only
    std::atomic<bool> m_probedAvailable { false };
    QThread* m_probe = nullptr;
    bool m_scanning = false;
};

} // namespace siftlab
