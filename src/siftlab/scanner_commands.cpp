// The scanner commands: probe at start-up, choice of the scanner, scan options, and the scan
// itself with its calibration and the optional saving into a file.

#include "scanner_commands.h"

#include "device_options_dialog.h"
#include "picture_dialog.h"
#include "picture_window.h"
#include "scan_options_window.h"
#include "scanner_choice_dialog.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/busy_cursor.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "workspace.h"

#ifdef SIFTLAB_HAVE_SANE
#include "acquisition/scanned_image.h"
#include "acquisition/scanner_manager.h"
#include "acquisition/scanner_source.h"
#endif

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace siftlab {

namespace {

const QString kScanCaption = QStringLiteral("Сканирование");
const char kScannerSection[] = "scanner";
// The remembered default scanner lives under this section and key of the settings store; in this
// file only rememberedDevice and rememberDevice read or write it.
const char kDeviceKey[] = "Device";

#ifdef SIFTLAB_HAVE_SANE

// Identity passed to the ScannerManager that probe() creates on its worker thread.
sift::scan::ApplicationIdentity identity()
{
    sift::scan::ApplicationIdentity id;
    id.versionMajor = 1;
    id.versionMinor = 2;
    id.language = 2;
    id.country = 7;
    id.versionText = SIFTLAB_VERSION;
    id.manufacturer = "siftlab";
    id.productFamily = "Siftlab";
    id.productName = "Siftlab";
    return id;
}

/// The message for a failed write into the scan's file; empty for results without one.
QString writeMessage(int result)
{
    // Only these four result codes get a text; writeScanFile shows nothing for any other negative
    // result.
    switch (result) {
    case sift::scan::kWriteCancelled:
        return QStringLiteral("Сохранение в файл отменено пользователем.");
    case sift::scan::kWriteBadName:
        return QStringLiteral("Ошибка при сохранении файла: имя задано неверно или доступ к файлу запрещён.");
    case sift::scan::kWriteBadFormat:
        return QStringLiteral("Ошибка при сохранении файла: изображение не может быть сохранено в этом формате.");
    case sift::scan::kWriteDiskFull:
        return QStringLiteral("Файл не записан. Нет места на диске.");
    default:
        return {};
    }
}

// Maps the scan's bit depth to a pixel format; any depth other than 1, 4, 8 or 24, for example 16
// or 32, falls back to Device.
sift::PixelFormat formatOfBitCount(int bits)
{
    switch (bits) {
    case 1:
        return sift::PixelFormat::Bit1;
    case 4:
        return sift::PixelFormat::Bit4;
    case 8:
        return sift::PixelFormat::Bit8;
    case 24:
        return sift::PixelFormat::Bit24;
    default:
        return sift::PixelFormat::Device;
    }
}

#endif

} // namespace

ScannerCommands::ScannerCommands(ToolHost& main)
    : m_main(main)
    , m_ws(main.workspace())
{
}

// The probe thread captures this, so it must finish before the members it writes are destroyed;
// the wait covers a shutdown while the probe still runs.
ScannerCommands::~ScannerCommands()
{
    if (m_probe) {
        m_probe->wait();
        delete m_probe;
    }
}

void ScannerCommands::probe()
{
#ifdef SIFTLAB_HAVE_SANE
    // Only one probe at a time, and none once a manager has been kept; a second call does nothing.
    if (m_probe || m_manager)
        return;
    // The manager is built on the worker so its construction does not block the start; the result
    // goes through m_probed and the atomic flag and is read back in probeDone.
    m_probe = QThread::create([this] {
        auto manager = std::make_unique<sift::scan::ScannerManager>(identity());
        m_probedAvailable = manager->answered() && !manager->devices().empty();
        m_probed = std::move(manager);
    });
    // The receiver lives on the owner's thread while finished fires on the worker, so Qt queues
    // the call and probeDone runs on the owner's thread.
    connect(m_probe, &QThread::finished, this, &ScannerCommands::probeDone);
    m_probe->start();
#else
    // Without scanner support probeFinished(false) is still emitted, deferred to the event loop so
    // receivers connected after probe() returns still get it.
    QTimer::singleShot(0, this, [this] { Q_EMIT probeFinished(false); });
#endif
}

void ScannerCommands::probeDone()
{
    if (!m_probe)
        return;
    // The thread is waited for before the delete so the QThread object is not destroyed while it
    // is still winding down.
    m_probe->wait();
    delete m_probe;
    m_probe = nullptr;
    const bool available = m_probedAvailable;
    if (available) {
        // Only a manager that answered with at least one device is kept; otherwise the reset below
        // discards it and the three actions are left as they were.
        m_manager = std::move(m_probed);
        m_ws.TwainAvailable = true;
        for (const char* name : { "NScan", "NSelect", "N7" })
            m_main.action(QString::fromLatin1(name))->setEnabled(true);
    }
    m_probed.reset();
    // Emitted after the actions are updated, so receivers see the final enabled state.
    Q_EMIT probeFinished(available);
}

QString ScannerCommands::rememberedDevice()
{
    // A missing key yields an empty string.
    return QString::fromStdString(
        widgets::FormStorage::settingsStore().readValue(kScannerSection, kDeviceKey).value_or(std::string()));
}

void ScannerCommands::rememberDevice(const QString& name)
{
    // A non-empty returned string is an error text and is shown in a message box.
    const std::string error = widgets::FormStorage::settingsStore().writeSection(
        kScannerSection, nullptr, { { kDeviceKey, name.toStdString() } });
    if (!error.empty())
        widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(error));
}

void ScannerCommands::selectSource()
{
#ifdef SIFTLAB_HAVE_SANE
    // Does nothing without an answering manager or while a transfer runs, so the choice cannot
    // change during a scan.
    if (!m_manager || !m_manager->answered() || m_scanning)
        return;
    QStringList names;
    QStringList shown;
    // names and shown are filled in the same order, so one index names the same device in both
    // lists.
    for (const sift::scan::ScannerDevice& device : m_manager->devices()) {
        names << QString::fromStdString(device.name);
        shown << QString::fromStdString(device.displayName());
    }
    ScannerChoiceDialog dialog(names, shown, rememberedDevice(), m_main.hostWidget());
    // Cancel or an empty choice leaves the remembered device unchanged.
    if (dialog.exec() == QDialog::Accepted && !dialog.chosenDevice().isEmpty())
        rememberDevice(dialog.chosenDevice());
#endif
}

void ScannerCommands::showOptions()
{
    // Destroyed at the end of the block, which writes section "scan options" unless cancelled.
    ScanOptionsWindow dialog([this] { selectSource(); }, m_main.hostWidget());
    // selectSource is handed to the window as a callback, so choosing a scanner from the options
    // goes through the same guard and storage as the menu command.
    dialog.exec();
}

void ScannerCommands::scan()
{
#ifdef SIFTLAB_HAVE_SANE
    // Same guard as selectSource: no scan without an answering manager or during another transfer.
    if (!m_manager || !m_manager->answered() || m_scanning)
        return;
    // The options dialog, not shown, holds the stored options for this scan.
    ScanOptionsWindow options(nullptr, m_main.hostWidget());
    options.loadStoredOptions();
    sift::scan::ScannerSource source(*m_manager);
    // When the default scanner does not open, the scan ends before any transfer.
    if (!openWithOptions(source, options))
        return;
    // Kept as the picture's name when the scan is not written into a file (see showScan).
    const QString scannerName = QString::fromStdString(source.sourceName());

    sift::scan::AcquireResult result = acquire(source);
    // The progress bar is reset to 0 of 10 after every transfer, whatever its outcome.
    m_main.progressBar()->setRange(0, 10);
    m_main.progressBar()->setValue(0);
    // Cancelled and failed scans only bring the main window back; a message appears just for a
    // failure that carries text.
    if (result.status != sift::scan::AcquireResult::Status::Done) {
        if (result.status == sift::scan::AcquireResult::Status::Failed && !result.message.empty())
            widgets::Messages::info(kScanCaption, QString::fromStdString(result.message));
        bringMainWindowForward();
        return;
    }
    sift::scan::ScannedImage& native = result.image;
    // The native image is released on both paths, whether or not it could be taken as the picture.
    if (!takeScannedPicture(native)) {
        native.release();
        return;
    }
    // showScan still reads the native image (bit count, size, file write), so it is released only
    // afterwards.
    showScan(native, options, scannerName);
    native.release();
    bringMainWindowForward();
#endif
}

#ifdef SIFTLAB_HAVE_SANE
bool ScannerCommands::openWithOptions(sift::scan::ScannerSource& source, const ScanOptionsWindow& options)
{
    using sift::scan::ScanMode;
    // The default scanner is opened for the options and closed again; the scan opens it anew.
    widgets::BusyCursor busy;
    // The busy cursor lasts for the whole function, including the close below.
    const bool opened = source.openDefault(rememberedDevice().toStdString());
    if (opened) {
        // The two display flags are applied only when the source allows its options window to be
        // hidden; otherwise they are left untouched.
        if (source.canHideOptionsWindow()) {
            source.setShowOptionsWindow(options.showScannerDialog());
            source.setShowProgress(options.showProgress());
        }
        static const ScanMode kModes[] = { ScanMode::Lineart, ScanMode::Palette, ScanMode::Color };
        // Entries below kModeFromScanner index kModes; that entry and above, or a negative one,
        // leave the mode as the scanner has it.
        if (options.modeEntry() >= 0 && options.modeEntry() < ScanOptionsWindow::kModeFromScanner)
            source.setMode(kModes[options.modeEntry()]);
        // A resolution of 0 or less from resolutionOfEntry means no setting, so the scanner's own
        // resolution stays.
        if (const double dpi = ScanOptionsWindow::resolutionOfEntry(options.dpiEntry()); dpi > 0)
            source.setResolution(dpi);
    }
    // Closed even after a successful open, so acquire starts from a closed source and either
    // prepare() or the worker's acquire() opens it anew.
    source.close();
    return opened;
}

sift::scan::AcquireResult ScannerCommands::acquire(sift::scan::ScannerSource& source)
{
    using sift::scan::AcquireResult;
    // The scanner's options window (ours) on this thread, the transfer on a worker.
    AcquireResult result;
    // With the options window requested, the device is prepared and our dialog runs on this
    // thread; the source is then left open, which makes the worker call transfer() instead of
    // acquire().
    if (source.showOptionsWindow()) {
        if (!source.prepare()) {
            result.message = "Не удалось открыть сканер " + source.sourceName() + ".";
            return result;
        }
        DeviceOptionsDialog dialog(source, m_main.hostWidget());
        if (dialog.exec() != QDialog::Accepted) {
            // Closing before returning keeps the source closed for the next scan.
            source.close();
            result.status = AcquireResult::Status::Cancelled;
            return result;
        }
    }
    // On the document's worker like an analysis: input is held off, Esc asks the stop, which also
    // cancels the device so that a read waiting for it returns.
    sift::scan::ScanStop stop;
    BackgroundRun& runner = m_ws.runner();
    // The direct connection calls requestStop on the emitting thread at once, not via this
    // object's event loop; the lambda refers to the local stop.
    const QMetaObject::Connection esc = connect(
        &runner, &BackgroundRun::stopAsked, this, [&stop] { stop.requestStop(); }, Qt::DirectConnection);
    // m_scanning also blocks scan() and selectSource() re-entered from events handled during the
    // run.
    m_scanning = true;
    // Read once here so the worker lambda does not query the source's open state itself.
    const bool prepared = source.isOpen();
    try {
        StatusProgress status(m_main, true);
        result = runner.run(status, [&](sift::Progress& progress) {
            return prepared ? source.transfer(progress, stop) : source.acquire(progress, stop);
        });
    } catch (const std::exception& e) {
        result = AcquireResult();
        result.status = AcquireResult::Status::Failed;
        result.message = e.what();
    }
    // Disconnected before stop goes out of scope, since the lambda refers to it.
    disconnect(esc);
    m_scanning = false;
    m_main.endProgress();
    return result;
}

bool ScannerCommands::takeScannedPicture(sift::scan::ScannedImage& native)
{
    // The scan becomes ScannedBitmap; its header gives the resolution.
    bool noResources = false;
    {
        widgets::BusyCursor busy;
        // The previous scan's picture is dropped first, freeing its memory before the new one is
        // built.
        m_ws.ScannedBitmap.reset();
        // The native dpi is clamped into the int16 range: 40000 becomes 32767 and -5 becomes 0.
        m_ws.Dpi = int16_t(std::clamp(native.dpi(), 0, 32767));
        try {
            // Any exception during the conversion counts as lack of memory; ScannedBitmap then
            // stays empty from the reset above.
            m_ws.ScannedBitmap = native.toPicture();
        } catch (const std::exception&) {
            noResources = true;
        }
    }
    // The message waits until the busy cursor's block has closed, so it appears with the normal
    // cursor.
    if (noResources)
        widgets::Messages::info(kScanCaption, QStringLiteral("Нет ресурсов для загрузки изображения!"));
    return !noResources;
}

void ScannerCommands::showScan(
    const sift::scan::ScannedImage& native, const ScanOptionsWindow& options, const QString& scannerName)
{
    const sift::PixelFormat format = formatOfBitCount(native.bitCount());
    const int dpi = m_ws.Dpi;
    // Only these four resolutions are chosen in the source window; any other, such as 400 dpi,
    // leaves its current choice and shows a notice.
    if (dpi == 300 || dpi == 600 || dpi == 1200 || dpi == 2400)
        m_ws.sourceWindow->chooseResolution(dpi);
    else
        widgets::Messages::info(kScanCaption, QStringLiteral("Не стандартное разрешение."));

    // The scan becomes the source picture, kept in memory unless it goes into a file.
    m_ws.sourceWindow->setPicture(*m_ws.ScannedBitmap);
    // The zoom is reset to 100 for every new scan.
    m_ws.sourceWindow->setZoom(100);
    m_ws.ScanInMemory = true;
    QString fileName = scannerName;
    // When writing fails or is cancelled, the scan stays in memory under the scanner's name.
    if (options.scanToFile()) {
        const QString written = writeScanFile(native, options);
        if (!written.isEmpty()) {
            fileName = written;
            // Once written, the in-memory bitmap is released and the scan is marked as no longer
            // held in memory.
            m_ws.ScannedBitmap.reset();
            m_ws.ScanInMemory = false;
        }
    }
    // Size and format come from the native image, not from ScannedBitmap, which may have been
    // reset just above.
    m_ws.setSourceImageInfo(native.width(), native.height(), format, fileName);
    m_ws.detectBackground();
    m_ws.refreshImageHints();
    m_ws.clearResults();
    m_ws.clearImageWindows(false, true, true);
}

QString ScannerCommands::writeScanFile(const sift::scan::ScannedImage& native, const ScanOptionsWindow& options)
{
    QString target = options.fileName();
    // With no stored file name a save dialog asks for one; cancelling it leaves target empty.
    if (target.isEmpty()) {
        PictureDialog save(PictureDialog::Mode::Save, QStringLiteral("SaveDialog2"),
            QStringLiteral("Точечный рисунок (*.bmp)|*.bmp"), QStringLiteral("bmp"), 1, m_main.hostWidget());
        if (save.execute())
            target = save.fileName();
    }
    // kWriteCancelled remains when no target was chosen, which leads to the cancelled message
    // below.
    int written = sift::scan::kWriteCancelled;
    if (!target.isEmpty()) {
        widgets::BusyCursor busy;
        written = sift::scan::writeScannedImage(native, QFile::encodeName(target).toStdString());
    }
    // A non-negative result counts as success, a negative one as a failure code.
    if (written >= 0)
        return QFileInfo(target).absoluteFilePath();
    if (const QString message = writeMessage(written); !message.isEmpty())
        widgets::Messages::info(kScanCaption, message);
    return {};
}
#endif

// Called after each finished, cancelled or failed scan, but not after a picture that could not be
// taken.
void ScannerCommands::bringMainWindowForward()
{
    m_main.showMemoryStatus();
    m_main.hostWidget()->raise();
    m_main.hostWidget()->activateWindow();
}

} // namespace siftlab
