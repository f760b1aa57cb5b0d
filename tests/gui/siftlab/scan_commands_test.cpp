// The scanner commands against SANE's test backend (tests/data/sane/devices: two devices, a
// small colour picture, 400 dpi unless a scan sets another resolution).

#include "analysis_test_support.h"

#ifdef SIFTLAB_HAVE_SANE

#include "device_options_dialog.h"
#include "flour_analysis_window.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "scan_options_window.h"
#include "scanner_choice_dialog.h"
#include "scanner_commands.h"

#include "acquisition/scanner_manager.h"
#include "acquisition/scanner_source.h"
#include "analysis/flour_analysis.h"
#include "output/particle_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <clocale>

namespace {

/// Writes section "scan options" as the options dialog would have stored it.
void storeScanOptions(int mode, int dpi, bool dialog, const QString& file = QString(), bool toFile = false)
{
    // Mode and dpi are combo item indexes, not values. As the tests below use them, mode 0 is line
    // art and 2 is colour; dpi 2 gives 600, 3 gives 300 and 4 the scanner's own. EFile_Enabled
    // follows `toFile`, and the progress box is always checked.
    const std::string error = widgets::FormStorage::settingsStore().writeSection("scan options", nullptr,
        { { "CBDpi_ItemIndex", std::to_string(dpi) }, { "CBFile_Checked", sift::iniBool(toFile) },
            { "CBMode_ItemIndex", std::to_string(mode) }, { "EFile_Enabled", sift::iniBool(toFile) },
            { "CBDialog_Checked", sift::iniBool(dialog) }, { "CBProgress_Checked", "True" },
            { "EFile_Text", file.toStdString() } });
    // Inside this void helper, a failing QVERIFY2 returns from the helper only; the failure is
    // still recorded for the calling test.
    QVERIFY2(error.empty(), error.c_str());
}

/// The same scan through the scanner layer alone.
sift::Picture layerScan(std::optional<sift::scan::ScanMode> mode, std::optional<double> dpi)
{
    // A manager and source of its own, opened on the default device, so the picture does not pass
    // through the main window. A failed open gives an empty picture, which callers check.
    sift::scan::ScannerManager manager;
    sift::scan::ScannerSource source(manager);
    if (!source.openDefault(""))
        return {};
    source.setMode(mode);
    source.setResolution(dpi);
    sift::NullProgress progress;
    // The stop object is never signalled, so the acquisition runs to its end.
    sift::scan::ScanStop stop;
    return source.acquire(progress, stop).image.toPicture();
}

// The name the workspace stores as SourceFileName while a scan is kept only in memory.
const QString kScannerName = QStringLiteral("Noname frontend-tester");

} // namespace

class ScanCommandsTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startUpEnablesTheCommands();
    void colourScanAt600Calibrates();
    void lineartScanIsAnalysedAsFlour();
    void otherResolutionIsReported();
    void scanIntoANamedFile();
    void cancelledSaveKeepsTheScanInMemory();
    void failedWriteIsReported();
    void deviceWindowAndEsc();
    void deviceWindowSpeaksTheUsersLanguage();
    void optionsDialogStoresOrDiscards();
    void chosenScannerIsRemembered();
};

void ScanCommandsTest::initTestCase()
{
    // Before the first start-up: the device manager reads the folder once per process.
    qputenv("SANE_CONFIG_DIR", QByteArray(SIFTLAB_TEST_DATA) + "/sane/devices");
}

// Probing is polled for up to 20 s, so every test starts once the device search is over and the
// scanner commands are settled.
void ScanCommandsTest::init()
{
    startMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->scanner().probing(), 20000);
}

void ScanCommandsTest::cleanup()
{
    stopMainWindow();
}

void ScanCommandsTest::startUpEnablesTheCommands()
{
    // The flag is set by the SANE build too, together with the three menu actions and the ToolScan
    // toolbar button.
    QVERIFY(m_main->workspace().TwainAvailable);
    for (const char* name : { "NScan", "NSelect", "N7" })
        QVERIFY2(m_main->action(QString::fromLatin1(name))->isEnabled(), name);
    auto* tool = m_main->findChild<QWidget*>(QStringLiteral("ToolScan"));
    QVERIFY(tool);
    QVERIFY(tool->isEnabled());
}

void ScanCommandsTest::colourScanAt600Calibrates()
{
    Workspace& ws = m_main->workspace();
    // 300 dpi is chosen first, so that the switch to 600 made by the scan can be seen.
    m_main->resolutionBoxChosen(3); // 300 dpi before the scan
    QVERIFY(ws.sourceWindow->menuItem(QStringLiteral("N300"))->isChecked());
    // A length picture and a results cell stand for an earlier analysis; the scan must clear both.
    ws.lengthWindow->setPicture(sift::Picture(8, 8, sift::PixelFormat::Bit24)); // an earlier analysis
    ws.resultsWindow->model().update([](sift::ResultsTable& table) { table.setCell(0, 1, "1"); });
    // Mode 2 (colour), dpi index 2 (600), no device window.
    storeScanOptions(2, 2, false);

    m_main->action(QStringLiteral("NScan"))->trigger();
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    QCOMPARE(int(ws.Dpi), 600);
    QVERIFY(ws.sourceWindow->menuItem(QStringLiteral("N600"))->isChecked());
    QCOMPARE(ws.sourceWindow->menuItem(QStringLiteral("N600"))->text(), QStringLiteral("&600 dpi"));
    QCOMPARE(m_main->dpiBox()->currentText(), QStringLiteral("600 dpi"));

    // The same settings through the scanner layer alone: the source window must hold the scanned
    // picture unchanged.
    const sift::Picture expected = layerScan(sift::scan::ScanMode::Color, 600.0);
    QVERIFY(!expected.empty());
    QVERIFY(ws.sourceWindow->picture() == expected);
    QVERIFY(ws.ScanInMemory);
    QVERIFY(ws.ScannedBitmap && *ws.ScannedBitmap == expected);
    QCOMPARE(ws.SourceFileName, kScannerName);
    QCOMPARE(ws.LoadedPixelFormat, sift::PixelFormat::Bit24);
    QCOMPARE(ws.ImageWidth, expected.width());
    QCOMPARE(ws.sourceWindow->windowTitle(), QStringLiteral("Исходное изображение")); // not changed by a scan
    QVERIFY(ws.lengthWindow->pictureEmpty());
    QVERIFY(ws.resultsWindow->model().table().cell(0, 1).empty());
    QCOMPARE(ws.sourceWindow->zoom(), 100);
    QCOMPARE(m_main->progressBar()->value(), 0);
}

void ScanCommandsTest::lineartScanIsAnalysedAsFlour()
{
    Workspace& ws = m_main->workspace();
    // Mode 0 (line art), dpi index 3 (300), so the picture loads as 1 bit.
    storeScanOptions(0, 3, false);
    m_main->action(QStringLiteral("NScan"))->trigger();
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    QCOMPARE(ws.LoadedPixelFormat, sift::PixelFormat::Bit1);
    QCOMPARE(int(ws.Dpi), 300);
    const sift::Picture scanned = ws.sourceWindow->picture();
    QVERIFY(scanned == layerScan(sift::scan::ScanMode::Lineart, 300.0));

    bool shown = false;
    // The handler is registered before the trigger because the modal form blocks until it closes.
    whenModalShows<FlourAnalysisWindow>([&](FlourAnalysisWindow* form) {
        shown = true;
        form->confirm();
    });
    m_main->action(QStringLiteral("NGrMuka"))->trigger(); // F2 at once, no binarization
    QVERIFY(shown);
    // The test device's line art is a checkerboard of 16-px squares that touch at their corners: one
    // object reaching every border, with no particle inside it (its rows of width 0 were what a hole
    // beside the outline used to leave). The window says what the core finds.
    sift::NullProgress progress;
    // The core is run on the same picture with default parameters; it must find nothing, matching
    // the single message the window showed.
    const sift::FlourResult core = sift::run(sift::FlourParams {}, scanned, displayOf(ws), progress);
    QVERIFY(core.outcome == sift::AnalysisOutcome::NothingFound);
    QCOMPARE(m_log->entries().size(), 1);
    QVERIFY2(m_log->last().contains(QStringLiteral("Нет объектов для отображения!")), qPrintable(m_log->last()));
}

void ScanCommandsTest::otherResolutionIsReported()
{
    Workspace& ws = m_main->workspace();
    // Index 4 takes the backend's 400 dpi, which has no standard entry. It is reported once, while
    // Dpi still becomes 400.
    storeScanOptions(2, 4, false); // the scanner's own resolution: 400 dpi
    m_main->action(QStringLiteral("NScan"))->trigger();
    QCOMPARE(m_log->entries().size(), 1);
    QCOMPARE(m_log->last(), QStringLiteral("Не стандартное разрешение."));
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Сканирование"));
    QCOMPARE(int(ws.Dpi), 400);
    QCOMPARE(m_main->dpiBox()->currentText(), QStringLiteral("600 dpi")); // the box keeps its entry
    QVERIFY(!ws.sourceWindow->pictureEmpty()); // the scan goes on
    QVERIFY(ws.ScanInMemory);
}

void ScanCommandsTest::scanIntoANamedFile()
{
    Workspace& ws = m_main->workspace();
    const QString file = m_config->file(QStringLiteral("scan.bmp"));
    // Mode 1 with a file name and scan-to-file set: the picture is written to disk and not kept in
    // memory.
    storeScanOptions(1, 3, false, file, true);
    m_main->action(QStringLiteral("NScan"))->trigger();
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!ws.ScanInMemory);
    QVERIFY(!ws.ScannedBitmap);
    QCOMPARE(ws.SourceFileName, QFileInfo(file).absoluteFilePath());
    const sift::Picture written = sift::loadPicture(file.toStdString());
    QCOMPARE(written.format(), sift::PixelFormat::Bit8); // palette colour
    // The BMP carries the 300 dpi of the scan.
    QCOMPARE(written.dpiY(), 300);
    QCOMPARE(ws.LoadedPixelFormat, sift::PixelFormat::Bit8);

    // "Восстановить" reads the file.
    ws.sourceWindow->setPicture(sift::Picture(3, 3, sift::PixelFormat::Bit24));
    // "Восстановить" (N4) reloads from SourceFileName, which after this scan is the written file.
    m_main->action(QStringLiteral("N4"))->trigger();
    QVERIFY(ws.sourceWindow->picture() == written);
}

void ScanCommandsTest::cancelledSaveKeepsTheScanInMemory()
{
    Workspace& ws = m_main->workspace();
    // Scan-to-file is set but no name is given, so the save dialog opens.
    storeScanOptions(2, 3, false, QString(), true);
    {
        // An empty answer cancels the save dialog; the scope limits the answer to this one
        // trigger.
        DialogAnswer cancel { QString() };
        m_main->action(QStringLiteral("NScan"))->trigger();
    }
    QCOMPARE(m_log->last(), QStringLiteral("Сохранение в файл отменено пользователем."));
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Сканирование"));
    QVERIFY(ws.ScanInMemory);
    QCOMPARE(ws.SourceFileName, kScannerName);
    const sift::Picture scanned = ws.sourceWindow->picture();
    ws.sourceWindow->setPicture(sift::Picture(3, 3, sift::PixelFormat::Bit24));
    // With the save cancelled, N4 restores from the bitmap in memory.
    m_main->action(QStringLiteral("N4"))->trigger();
    QVERIFY(ws.sourceWindow->picture() == scanned);

    // A name chosen in the save dialog is written.
    m_log->clear();
    const QString file = m_config->file(QStringLiteral("chosen.bmp"));
    {
        // The same options open the save dialog again; this time it returns a name, and the file
        // written must equal the earlier scan.
        DialogAnswer choose(file);
        m_main->action(QStringLiteral("NScan"))->trigger();
    }
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    QVERIFY(!ws.ScanInMemory);
    QVERIFY(sift::loadPicture(file.toStdString()) == scanned);
    QCOMPARE(ws.SourceFileName, QFileInfo(file).absoluteFilePath());
}

void ScanCommandsTest::failedWriteIsReported()
{
    Workspace& ws = m_main->workspace();
    // Three failed writes: a folder that does not exist, a PNG name, and /dev/full, where every
    // write fails for lack of space. Each case must keep the scan in memory under the scanner's
    // name.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        { m_config->file(QStringLiteral("missing/scan.bmp")),
            QStringLiteral("Ошибка при сохранении файла: имя задано неверно или доступ к файлу запрещён.") },
        { m_config->file(QStringLiteral("scan.png")),
            QStringLiteral("Ошибка при сохранении файла: изображение не может быть сохранено в этом формате.") },
        { QStringLiteral("/dev/full"), QStringLiteral("Файл не записан. Нет места на диске.") },
    };
    for (const auto& c : cases) {
        // Cleared so that last() is the message of this case.
        m_log->clear();
        storeScanOptions(2, 3, false, c.file, true);
        m_main->action(QStringLiteral("NScan"))->trigger();
        QCOMPARE(m_log->last(), c.message);
        QVERIFY(ws.ScanInMemory);
        QVERIFY(ws.ScannedBitmap && !ws.ScannedBitmap->empty());
        QCOMPARE(ws.SourceFileName, kScannerName);
    }
}

// A Russian user reads the backend's titles, descriptions and choices from SANE's own catalogue;
// the device still gets its own texts.
void ScanCommandsTest::deviceWindowSpeaksTheUsersLanguage()
{
    storeScanOptions(2, 2, true);
    // LANGUAGE and LC_MESSAGES are saved before being changed; the scope guard restores them even
    // when a failed check returns early.
    const QByteArray language = qgetenv("LANGUAGE");
    const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
    qputenv("LANGUAGE", "ru");
    std::setlocale(LC_MESSAGES, "C.UTF-8"); // LANGUAGE counts under any locale but "C"; also renews the cache
    const auto back = qScopeGuard([&] {
        // isNull tells an unset variable from one set to an empty value, so an unset one is
        // removed again rather than left empty.
        if (language.isNull())
            qunsetenv("LANGUAGE");
        else
            qputenv("LANGUAGE", language);
        std::setlocale(LC_MESSAGES, messages.c_str());
    });
    QString label, tip, modeAfterChoice;
    QStringList modes;
    // The label is read through the form layout; the tooltip and the item texts come from the
    // combo itself.
    whenModalShows<DeviceOptionsDialog>([&](DeviceOptionsDialog* dialog) {
        auto* mode = dialog->findChild<QComboBox*>(QStringLiteral("mode"));
        QVERIFY(mode);
        auto* form = qobject_cast<QFormLayout*>(mode->parentWidget()->layout());
        QVERIFY(form);
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(mode)))
            label = l->text();
        tip = mode->toolTip();
        for (int i = 0; i < mode->count(); ++i)
            modes << mode->itemText(i);
        // Choosing "Цветной" sends "Color": the rebuilt page shows it chosen.
        mode->setCurrentIndex(mode->findData(QStringLiteral("Color")));
        // setCurrentIndex does not emit activated, so the signal a user's choice would send is
        // emitted by hand.
        Q_EMIT mode->activated(mode->currentIndex());
        // After 100 ms the page has been rebuilt, so "mode" is looked up again instead of reusing
        // the replaced combo.
        QTimer::singleShot(100, dialog, [&, dialog] {
            modeAfterChoice = dialog->findChild<QComboBox*>(QStringLiteral("mode"))->currentText();
            dialog->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
        });
    });
    m_main->action(QStringLiteral("NScan"))->trigger();
    QCOMPARE(label, QStringLiteral("Режим сканирования"));
    // "Selects" would mean the description was left untranslated.
    QVERIFY2(!tip.isEmpty() && !tip.contains(QStringLiteral("Selects")), qPrintable(tip));
    QVERIFY2(modes.contains(QStringLiteral("Цветной")), qPrintable(modes.join(' ')));
    QCOMPARE(modeAfterChoice, QStringLiteral("Цветной"));
}

void ScanCommandsTest::deviceWindowAndEsc()
{
    Workspace& ws = m_main->workspace();
    storeScanOptions(2, 2, true);

    // Cancel in the device window: nothing is scanned.
    QStringList names;
    whenModalShows<DeviceOptionsDialog>([&](DeviceOptionsDialog* dialog) {
        for (QWidget* w : dialog->findChildren<QWidget*>())
            names << w->objectName();
        dialog->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    m_main->action(QStringLiteral("NScan"))->trigger();
    // Each editor is named after its SANE option, so these names prove the backend's options are
    // shown.
    for (const char* option : { "mode", "resolution", "tl-x", "tl-y", "br-x", "br-y" })
        QVERIFY2(names.contains(QString::fromLatin1(option)), option);
    QVERIFY(ws.sourceWindow->pictureEmpty());
    QVERIFY(!ws.ScanInMemory);

    // A slow transfer (a pause of 0.2 s after each buffer, some 8 s in all), stopped by Esc.
    storeScanOptions(2, 0, true);
    bool scanningAtEsc = false;
    whenModalShows<DeviceOptionsDialog>([&](DeviceOptionsDialog* dialog) {
        QCOMPARE(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("resolution"))->value(), 2400.0);
        dialog->findChild<QCheckBox*>(QStringLiteral("read-delay"))->setChecked(true);
        // Each change builds the editors anew once the event loop runs.
        QTimer::singleShot(100, dialog, [&, dialog] {
            // The duration is in microseconds: 200000 gives the 0.2 s pause per buffer.
            dialog->findChild<QDoubleSpinBox*>(QStringLiteral("read-delay-duration"))->setValue(200000);
            QTimer::singleShot(100, dialog, [&, dialog] {
                // The Esc timer hangs on the main window, not the dialog, since the dialog closes
                // on accept before it fires, half a second into the scan.
                QTimer::singleShot(500, m_main.get(), [&] {
                    scanningAtEsc = m_main->scanner().scanning();
                    QTest::keyClick(m_main.get(), Qt::Key_Escape);
                });
                dialog->accept();
            });
        });
    });
    QElapsedTimer clock;
    clock.start();
    // The trigger returns only when the scan is over, so the clock measures until the stop; under
    // 5 s against some 8 s for the whole transfer.
    m_main->action(QStringLiteral("NScan"))->trigger();
    QVERIFY(scanningAtEsc);
    QVERIFY2(clock.elapsed() < 5000, "Esc did not stop the transfer");
    QVERIFY(!m_main->scanner().scanning());
    QVERIFY(ws.sourceWindow->pictureEmpty());
    QVERIFY(!ws.ScanInMemory);
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    QCOMPARE(m_main->progressBar()->value(), 0);
}

void ScanCommandsTest::optionsDialogStoresOrDiscards()
{
    whenModalShows<ScanOptionsWindow>([](ScanOptionsWindow* form) {
        form->findChild<QComboBox*>(QStringLiteral("CBMode"))->setCurrentIndex(0);
        // click() rather than setChecked, so the checkbox handler enables EFile and BFile as the
        // next checks need.
        form->findChild<QCheckBox*>(QStringLiteral("CBFile"))->click();
        QVERIFY(form->findChild<QWidget*>(QStringLiteral("EFile"))->isEnabled());
        QVERIFY(form->findChild<QWidget*>(QStringLiteral("BFile"))->isEnabled());
        form->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    });
    m_main->action(QStringLiteral("N7"))->trigger();
    QCOMPARE(stored("scan options", "CBMode_ItemIndex"), QStringLiteral("0"));
    QCOMPARE(stored("scan options", "CBFile_Checked"), QStringLiteral("True"));
    QCOMPARE(stored("scan options", "EFile_Enabled"), QStringLiteral("True"));

    whenModalShows<ScanOptionsWindow>([](ScanOptionsWindow* form) {
        // The form opens with the stored mode 0. restoreDefaults changes only the form, and Cancel
        // must leave the stored values as they were.
        QCOMPARE(form->modeEntry(), 0);
        form->restoreDefaults();
        QCOMPARE(form->modeEntry(), ScanOptionsWindow::kModeFromScanner);
        QCOMPARE(form->dpiEntry(), ScanOptionsWindow::kDpiFromScanner);
        QVERIFY(!form->scanToFile());
        form->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    m_main->action(QStringLiteral("N7"))->trigger();
    QCOMPARE(stored("scan options", "CBMode_ItemIndex"), QStringLiteral("0"));
    QCOMPARE(stored("scan options", "CBFile_Checked"), QStringLiteral("True"));
}

void ScanCommandsTest::chosenScannerIsRemembered()
{
    // The temporary config starts with no remembered device.
    QVERIFY(ScannerCommands::rememberedDevice().isEmpty());
    whenModalShows<ScannerChoiceDialog>([](ScannerChoiceDialog* dialog) {
        // The test backend offers two devices, and the first one, test:0, comes chosen.
        QCOMPARE(dialog->list()->count(), 2);
        QCOMPARE(dialog->chosenDevice(), QStringLiteral("test:0"));
        dialog->list()->setCurrentRow(1);
        dialog->accept();
    });
    m_main->action(QStringLiteral("NSelect"))->trigger();
    QCOMPARE(ScannerCommands::rememberedDevice(), QStringLiteral("test:1"));
    QCOMPARE(stored("scanner", "Device"), QStringLiteral("test:1"));

    // From the options dialog too; the remembered device comes selected.
    whenModalShows<ScanOptionsWindow>([](ScanOptionsWindow* form) {
        // Registered inside the outer handler, so it is armed when chooseScanner opens its own
        // modal dialog.
        whenModalShows<ScannerChoiceDialog>([](ScannerChoiceDialog* dialog) {
            QCOMPARE(dialog->chosenDevice(), QStringLiteral("test:1"));
            dialog->list()->setCurrentRow(0);
            dialog->accept();
        });
        // The choice is stored at once: cancelling the options form does not undo it, as the last
        // check shows.
        form->chooseScanner();
        form->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    m_main->action(QStringLiteral("N7"))->trigger();
    QCOMPARE(ScannerCommands::rememberedDevice(), QStringLiteral("test:0"));
}

#else

// A build without SANE has no scanner layer: see scan_no_device_test for its disabled commands.
class ScanCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QSKIP reports the class as skipped, not failed.
    void builtWithoutSane() { QSKIP("built without SANE"); }
};

#endif

QTEST_MAIN(ScanCommandsTest)
#include "scan_commands_test.moc"
