// The units command (pixels <-> millimetres through the units dialog) and the export window:
// conversions and their messages, export bytes in every format, the temporary export file and
// the settings of section "export".

#include "gui_test_support.h"
#include "results_fixtures.h"

#include "export_window.h"
#include "units_window.h"
#include "widgets/up_down.h"

#include "output/export_writer.h"
#include "output/units.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

namespace {

// Three particle rows of four pixel measurements each. The test comments treat the columns as
// length, width, area and perimeter, and pixelTable adds the particle number in column 0.
const std::vector<std::vector<int>> kFiveColumns = { { 100, 57, 5000, 333 }, { 37, 1, 12345, 999 }, { 3, 2, 7, 11 } };
// The same rows with a fifth measurement, the light area, which the tests pass to pixelTable with
// its light flag set.
const std::vector<std::vector<int>> kSixColumns
    = { { 100, 57, 5000, 333, 2000 }, { 37, 1, 12345, 999, 7 }, { 3, 2, 7, 11, 1 } };

// Collects one row's cells from column 1 onward, so the particle number in column 0 is left out.
// Note that cell takes the column first and the row second.
QStringList rowCells(const sift::ResultsTable& t, int row)
{
    QStringList cells;
    for (int c = 1; c < t.columnCount(); ++c)
        cells << QString::fromStdString(t.cell(c, row));
    return cells;
}

// What the units dialog showed when it opened.
struct UnityState {
    // Whether the pixel radio button was checked when the dialog opened.
    bool pixelsChecked = false;
    // True only when the places edit, its up-down and its label were all enabled together.
    bool placesEnabled = false;
    // The places the up-down held at opening, read before runUnits types anything.
    int places = 0;
};

// Rounds the primary screen's logical DPI to an integer so the expected export bytes can be built
// with the same screenPpi the export window gets.
int screenPpi()
{
    return int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
}

} // namespace

// Each test starts from a fresh configuration, message log, launch log, temporary folder and main
// window made in init(). The message and launch logs record what the program would have shown or
// opened, so tests can assert on them without a real user.
class UnitsExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the system locale, because every expected millimetre string is written with a decimal
    // comma.
    void initTestCase();
    void init();
    void cleanup();
    void unitsRoundTrip_data();
    void unitsRoundTrip();
    void unitsBackUseTheResolutionOfTheWayThere();
    void unitsDialogShowsTheState();
    void unitsMessagesAndNoChange();
    void unitsBadCellLeavesTheTable();
    void exportToChosenFile_data();
    void exportToChosenFile();
    void exportThroughTheCommand();
    void exportTemporaryFileNeverReusesAName();
    void exportWriteFailureIsReported();
    void exportSettingsRoundTripAndCancel();

private:
    /// changeUnits answering the dialog: the unit to choose, places typed into E1 (0: none),
    /// OK or Cancel; what the dialog showed goes to *seen.
    void runUnits(bool toPixels, int places = 0, bool ok = true, UnityState* seen = nullptr);
    /// An export window on the main window with the given choices, OK pressed.
    QString exportWith(int format, bool rus, bool toFile, const QString& fileName = QString());

    // The settings store the main window reads; readIni lets a test inspect the stored section
    // text.
    std::unique_ptr<TempConfig> m_config;
    // Collects every message box with its kind and caption instead of showing it; an empty entries
    // list means no message was raised.
    std::unique_ptr<AnsweringLog> m_log;
    // Records the files the program asked to open with their associated programs; succeeds decides
    // whether such a launch reports success.
    std::unique_ptr<LaunchLog> m_launch;
    std::unique_ptr<MainWindow> m_main;
    // A folder for export targets, removed with all its contents in cleanup().
    std::unique_ptr<QTemporaryDir> m_files;
};

void UnitsExportTest::initTestCase()
{
    // The expectations below are written with the decimal comma.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
}

// The configuration is created before the main window, because startWithoutSplash builds the
// window from it.
void UnitsExportTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<AnsweringLog>();
    m_launch = std::make_unique<LaunchLog>();
    m_files = std::make_unique<QTemporaryDir>();
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

// The main window goes first, so nothing it holds can outlive the logs and configuration it was
// given.
void UnitsExportTest::cleanup()
{
    m_main.reset();
    m_launch.reset();
    m_log.reset();
    m_files.reset();
    m_config.reset();
}

// Installs the answer before calling changeUnits, because the dialog is modal and the call does
// not return until a button in it is pressed.
void UnitsExportTest::runUnits(bool toPixels, int places, bool ok, UnityState* seen)
{
    bool shown = false;
    // The state is captured before the unit or places are touched, so *seen holds what the dialog
    // opened with.
    whenModalShows<UnitsWindow>([&](UnitsWindow* d) {
        shown = true;
        if (seen)
            *seen = { d->RBpix()->isChecked(), d->E1()->isEnabled() && d->UDmm()->isEnabled() && d->STmm()->isEnabled(),
                d->UDmm()->position() };
        (toPixels ? d->RBpix() : d->RBmm())->setChecked(true);
        // The existing text is selected so the typed digits replace it instead of being appended
        // to it.
        if (places > 0) {
            d->E1()->selectAll();
            QTest::keyClicks(d->E1(), QString::number(places));
        }
        QTest::mouseClick(ok ? d->BtnOK() : d->BtnCancel(), Qt::LeftButton);
    });
    m_main->changeUnits();
    // Fails the test when changeUnits returned without ever showing the dialog, for example when
    // it only showed a message.
    QVERIFY(shown);
}

// Each row gives the places typed and the expected row 1 in millimetres. Expected values follow a
// factor rounded to those places: at 600 dpi a millimetre per pixel is 25.4/600 ≈ 0.0423, so 100
// px gives 4.23 and 57 px gives 2.4111. The area factor is 0.0018, so 5000 px² gives 9.
void UnitsExportTest::unitsRoundTrip_data()
{
    QTest::addColumn<bool>("groats");
    QTest::addColumn<int>("places");
    QTest::addColumn<QStringList>("millimetres"); // row 1 in millimetres
    QTest::addColumn<int>("fractionDigits");

    // The four places cover every factor, so FractionDigits stays 4.
    QTest::newRow("5 columns, 4 places") << false << 4 << QStringList { "4,23", "2,4111", "9", "14,0859" } << 4;
    // 1 place: the length factors need 2 (0.04), the area factor 3 (0.002); the last column is
    // the perimeter, a length.
    QTest::newRow("5 columns, 1 place") << false << 1 << QStringList { "4", "2,28", "10", "13,32" } << 2;
    // The last column is the light area: FractionDigits ends as 3, while the way back must
    // still start every column from the 1 or 2 places chosen (else 100 px -> 4 mm -> 95 px).
    QTest::newRow("6 columns, 1 place") << true << 1 << QStringList { "4", "2,28", "10", "13,32", "4" } << 3;
    // Two places still round the area factor up to 3 digits, and the light area is the last
    // column, so FractionDigits ends as 3.
    QTest::newRow("6 columns, 2 places") << true << 2 << QStringList { "4", "2,28", "10", "13,32", "4" } << 3;
    // The light-area column uses the area factor: 2000 × 0.0018 gives 3.6.
    QTest::newRow("6 columns, 4 places") << true << 4 << QStringList { "4,23", "2,4111", "9", "14,0859", "3,6" } << 4;
}

// Converts to millimetres and back, and requires the original pixel table to return cell for cell.
void UnitsExportTest::unitsRoundTrip()
{
    QFETCH(bool, groats);
    QFETCH(int, places);
    QFETCH(QStringList, millimetres);
    QFETCH(int, fractionDigits);
    Workspace& ws = m_main->workspace();
    const sift::ResultsTable pixels = pixelTable(groats ? kSixColumns : kFiveColumns, groats);
    showResults(*m_main, pixels);

    runUnits(false, places);
    QVERIFY(!ws.UnitsArePixels);
    QCOMPARE(rowCells(shownResults(*m_main), 1), millimetres);
    QCOMPARE(int(ws.FractionDigits), fractionDigits);
    // The conversion records the resolution it used; 600 is what the window starts with.
    QCOMPARE(int(ws.ConversionDpi), 600);
    // Row 2's first cell is the particle number, which the conversion does not scale.
    QCOMPARE(shownResults(*m_main).cell(0, 2), std::string("2")); // the particle number stays

    // No places are typed on the way back, so the places recorded on the way there are used.
    runUnits(true);
    QVERIFY(ws.UnitsArePixels);
    QVERIFY(shownResults(*m_main) == pixels);
    // The way back leaves FractionDigits as the way there set it.
    QCOMPARE(int(ws.FractionDigits), fractionDigits);
    QVERIFY(m_log->entries.isEmpty());
}

// After a conversion, changing the resolution box alters Dpi, but the way back must still divide
// by ConversionDpi.
void UnitsExportTest::unitsBackUseTheResolutionOfTheWayThere()
{
    Workspace& ws = m_main->workspace();
    const sift::ResultsTable pixels = pixelTable(kFiveColumns);
    showResults(*m_main, pixels);
    runUnits(false, 4);
    // Here ws.Dpi becomes 300 while the table is still in millimetres converted at 600.
    m_main->resolutionBoxChosen(3); // 300 dpi
    QCOMPARE(int(ws.Dpi), 300);
    runUnits(true);
    // Equality here shows the way back used 600 and not 300.
    QVERIFY(shownResults(*m_main) == pixels);

    // Once back in pixels, a new conversion takes the current 300 dpi. The factor is 25.4/300 ≈
    // 0.0847, so 100 px gives 8.47 and 333 px gives 28.2051. The area factor is 0.0072, so 5000
    // px² gives 36.
    runUnits(false); // the places shown are FractionDigits (4)
    QCOMPARE(int(ws.ConversionDpi), 300);
    QCOMPARE(rowCells(shownResults(*m_main), 1), QStringList({ "8,47", "4,8279", "36", "28,2051" }));
    // Switching to 2400 dpi must not affect the way back either.
    m_main->resolutionBoxChosen(0); // 2400 dpi
    runUnits(true);
    QVERIFY(shownResults(*m_main) == pixels);
}

// The first opening shows pixels with places editable and the default 4. Typing 1 ends as
// FractionDigits 2, because the length factor needs two digits.
void UnitsExportTest::unitsDialogShowsTheState()
{
    Workspace& ws = m_main->workspace();
    showResults(*m_main, pixelTable(kFiveColumns));
    UnityState seen;
    runUnits(false, 1, true, &seen);
    QVERIFY(seen.pixelsChecked);
    QVERIFY(seen.placesEnabled);
    QCOMPARE(seen.places, 4);
    QCOMPARE(int(ws.FractionDigits), 2);

    // In millimetres the places are those of the conversion and cannot be changed.
    runUnits(false, 0, false, &seen);
    // The second opening reflects the conversion just made, and Cancel leaves the units as
    // millimetres.
    QVERIFY(!seen.pixelsChecked);
    QVERIFY(!seen.placesEnabled);
    QCOMPARE(seen.places, 2);
    QVERIFY(!ws.UnitsArePixels);
}

// Covers the cases that refuse to convert or change nothing. Only the two no-data cases add a
// message.
void UnitsExportTest::unitsMessagesAndNoChange()
{
    Workspace& ws = m_main->workspace();
    const QString noData = QStringLiteral("Нет данных для перевода единиц измерения.");
    // Right after start the table is the reset one, and it has nothing to convert.
    m_main->changeUnits(); // the reset table
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Ситоскопия"));
    QCOMPARE(m_log->last(), noData);

    // The bran table is refused with the same message, and it is left exactly as it was.
    const sift::ResultsTable bran = branTable();
    showResults(*m_main, bran);
    m_main->changeUnits();
    QCOMPARE(m_log->entries.size(), 2);
    QCOMPARE(m_log->last(), noData);
    QVERIFY(shownResults(*m_main) == bran);

    const sift::ResultsTable pixels = pixelTable(kFiveColumns);
    showResults(*m_main, pixels);
    // Pressing OK with pixels already chosen changes nothing: the typed 1 does not reach
    // FractionDigits, which stays 4.
    runUnits(true, 1); // OK with the unit it already has
    runUnits(false, 1, false); // Cancel
    QVERIFY(shownResults(*m_main) == pixels);
    QVERIFY(ws.UnitsArePixels);
    QCOMPARE(int(ws.FractionDigits), 4);
    // Neither the no-op OK nor the Cancel added a message to the two already there.
    QCOMPARE(m_log->entries.size(), 2);
}

// A cell that is not a number stops the conversion. The error names the cell text, and both the
// table and the unit stay as they were.
void UnitsExportTest::unitsBadCellLeavesTheTable()
{
    Workspace& ws = m_main->workspace();
    sift::ResultsTable table = pixelTable(kFiveColumns);
    // The bad value goes into column 3 of row 2, a measurement column and not the particle number.
    table.setCell(3, 2, "12a");
    showResults(*m_main, table);
    runUnits(false, 4);
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].kind, widgets::Messages::Kind::Error);
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Ситоскопия"));
    QVERIFY(m_log->last().contains(QStringLiteral("12a")));
    QVERIFY(shownResults(*m_main) == table);
    QVERIFY(ws.UnitsArePixels);
}

// Drives an export window without a modal loop: it sets the format, language and target, then
// calls confirm. Returns the path written, or an empty string when nothing was written.
QString UnitsExportTest::exportWith(int format, bool rus, bool toFile, const QString& fileName)
{
    // A stack dialog, destroyed on return.
    ExportWindow dialog(*m_main, m_main.get());
    dialog.show();
    dialog.CBFormat()->setCurrentIndex(format);
    (rus ? dialog.RBRus() : dialog.RBEng())->setChecked(true);
    (toFile ? dialog.RBFile() : dialog.RBOpen())->setChecked(true);
    // The answer must stay alive through confirm. An empty fileName answers the save dialog as if
    // it were cancelled, as the cancelled-save checks below show.
    DialogAnswer answer(fileName);
    dialog.confirm();
    return dialog.exportedFile();
}

// Format indices 0 to 4 are dif, rtf, txt, prn and csv, matching sift::ExportFormat. The rus
// column selects the Russian choice, which gives the decimal comma.
void UnitsExportTest::exportToChosenFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("millimetres");
    QTest::addColumn<bool>("rus");
    QTest::newRow("dif, pixels") << 0 << false << false;
    QTest::newRow("dif, millimetres, comma") << 0 << true << true;
    QTest::newRow("rtf, millimetres") << 1 << true << false;
    QTest::newRow("txt, pixels") << 2 << false << true;
    QTest::newRow("txt, millimetres, point") << 2 << true << false;
    QTest::newRow("prn, millimetres, point") << 3 << true << false;
    QTest::newRow("prn, millimetres, comma") << 3 << true << true;
    QTest::newRow("csv, millimetres, comma") << 4 << true << true;
    QTest::newRow("csv, pixels, point") << 4 << false << false;
}

// Exports the six-column table to a chosen file and compares the bytes with sift::exportBytes
// built from the same options.
void UnitsExportTest::exportToChosenFile()
{
    QFETCH(int, format);
    QFETCH(bool, millimetres);
    QFETCH(bool, rus);
    showResults(*m_main, pixelTable(kSixColumns, true));
    if (millimetres)
        runUnits(false, 4);
    const sift::ResultsTable& table = shownResults(*m_main);
    const QString extension = QString::fromStdString(sift::exportExtension(sift::ExportFormat(format)));
    const QString target = m_files->filePath(QStringLiteral("out.") + extension);

    QStringList filters;
    QString folder;
    // The responder stands in for the save dialog. It records the filter names and starting
    // folder, names the target file and accepts.
    PictureDialog::setResponder([&](PictureDialog& d) {
        filters = d.filterNames();
        folder = d.directory();
        d.setFileName(target);
        return true;
    });
    ExportWindow dialog(*m_main, m_main.get());
    dialog.show();
    dialog.CBFormat()->setCurrentIndex(format);
    (rus ? dialog.RBRus() : dialog.RBEng())->setChecked(true);
    dialog.RBFile()->setChecked(true);
    dialog.confirm();
    // Cleared so that no later dialog in the run meets this responder.
    PictureDialog::setResponder({});

    QCOMPARE(dialog.exportedFile(), target);
    QVERIFY(!dialog.isVisible());
    // The filter string's display name is the part before the first '|'.
    const QString filterName
        = QString::fromStdString(sift::exportFilter(sift::ExportFormat(format))).section(QLatin1Char('|'), 0, 0);
    QCOMPARE(filters, QStringList { filterName });
    // The save dialog starts in the application's own folder.
    QCOMPARE(folder, QCoreApplication::applicationDirPath());

    sift::ExportOptions options;
    options.unitsArePixels = !millimetres;
    options.decimalComma = rus;
    // Passes the same rounded screen DPI the window uses, so the expected bytes match.
    options.screenPpi = screenPpi();
    const QByteArray bytes = readFile(target);
    QCOMPARE(bytes, QByteArray::fromStdString(sift::exportBytes(table, sift::ExportFormat(format), options)));
    // For text, each row is the particle number and its values, each followed by a tab, with CR LF
    // line ends. These txt rows use the point.
    if (format == 2)
        QVERIFY(bytes.startsWith(
            millimetres ? "1\t4.23\t2.4111\t9\t14.0859\t3.6\t\r\n2\t" : "1\t100\t57\t5000\t333\t2000\t\r\n2\t"));
    // For csv, Russian output separates fields with semicolons and leaves headers unquoted.
    // English output uses commas and quotes each header.
    if (format == 4)
        QVERIFY(
            bytes.contains(millimetres ? "Длина, мм;Ширина, мм;Площадь, кв.мм;" : "\"Длина, пкс\",\"Ширина, пкс\","));
    // Writing to a file opens nothing and shows no message.
    QVERIFY(m_launch->opened.isEmpty());
    QVERIFY(m_log->entries.isEmpty());
    // The progress bar is back at 0 after the export.
    QCOMPARE(m_main->progressBar()->value(), 0);
}

// Goes through the main window's command, so the modal export window is answered from within its
// own loop.
void UnitsExportTest::exportThroughTheCommand()
{
    showResults(*m_main, pixelTable(kFiveColumns));
    const QString target = m_files->filePath(QStringLiteral("table.txt"));
    QString caption;
    whenModalShows<ExportWindow>([&](ExportWindow* d) {
        caption = d->windowTitle();
        d->CBFormat()->setCurrentIndex(2);
        d->RBFile()->setChecked(true);
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    });
    // Answers the save dialog the export window opens after OK is clicked.
    DialogAnswer answer(target);
    m_main->exportResults();
    QCOMPARE(caption, QStringLiteral(" Экспорт результатов ситоскопии"));
    // Five-column pixel rows in text form: number, four values, a trailing tab and CR LF.
    QCOMPARE(readFile(target), QByteArray("1\t100\t57\t5000\t333\t\r\n2\t37\t1\t12345\t999\t\r\n3\t3\t2\t7\t11\t\r\n"));

    // A cancelled save dialog writes nothing.
    QCOMPARE(exportWith(2, true, true, QString()), QString());
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList { "table.txt" });
}

// With TMPDIR redirected, exports to open pick the first unused TMPn name. A regular file, a
// dangling link and a link to a file are all treated as taken, and none of them is written
// through.
void UnitsExportTest::exportTemporaryFileNeverReusesAName()
{
    showResults(*m_main, pixelTable(kFiveColumns));
    QTemporaryDir temp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The old value is kept so it can be restored at the end. A null value means TMPDIR was unset.
    qputenv("TMPDIR", temp.path().toUtf8());
    const QDir dir(temp.path());
    {
        QFile taken(dir.filePath(QStringLiteral("TMP1.txt")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("keep");
    }
    // A dangling link (an export through it would create its target) and a link to a file.
    const QString victim = m_files->filePath(QStringLiteral("victim"));
    // If the export wrote through TMP2.txt, victim would come into being; the check below requires
    // that it does not.
    QVERIFY(QFile::link(victim, dir.filePath(QStringLiteral("TMP2.txt"))));
    const QString other = m_files->filePath(QStringLiteral("other"));
    {
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("other");
    }
    QVERIFY(QFile::link(other, dir.filePath(QStringLiteral("TMP3.txt"))));

    // TMP1 to TMP3 exist in some form, so the first free name is TMP4.txt.
    const QString first = exportWith(2, true, false);
    QCOMPARE(first, dir.filePath(QStringLiteral("TMP4.txt")));
    QCOMPARE(m_launch->opened, QStringList { first });
    QCOMPARE(readFile(first),
        QByteArray::fromStdString(
            sift::exportBytes(shownResults(*m_main), sift::ExportFormat::Txt, sift::ExportOptions { true, true, 96 })));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("TMP1.txt"))), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(readFile(other), QByteArray("other"));
    QVERIFY(m_log->entries.isEmpty());

    // Another extension starts its own numbering; without an associated program the file stays.
    m_launch->succeeds = false;
    const QString second = exportWith(3, true, false);
    // Numbering runs per extension: TMP1.prn is free even though TMP1.txt is taken.
    QCOMPARE(second, dir.filePath(QStringLiteral("TMP1.prn")));
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Экспорт"));
    QCOMPARE(m_log->last(), QStringLiteral("Нет ассоциированной программы."));
    QVERIFY(QFileInfo::exists(second));
    // TMP4.txt now exists from the first export, so the next text export takes TMP5.txt.
    QCOMPARE(exportWith(2, true, false), dir.filePath(QStringLiteral("TMP5.txt")));

    // Restores TMPDIR to its previous state so later tests see the original temporary folder.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

// The target's folders do not exist, so the write fails. The error names the full path, nothing is
// opened and the progress bar is back at 0.
void UnitsExportTest::exportWriteFailureIsReported()
{
    showResults(*m_main, pixelTable(kFiveColumns));
    const QString target = m_files->filePath(QStringLiteral("missing/folder/out.dif"));
    QCOMPARE(exportWith(0, true, true, target), QString());
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].kind, widgets::Messages::Kind::Error);
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Экспорт"));
    QVERIFY(m_log->last().contains(target));
    QVERIFY(m_launch->opened.isEmpty());
    QCOMPARE(m_main->progressBar()->value(), 0);
}

// Settings in section "export" are written when OK is confirmed, even if the save dialog is then
// cancelled. Cancel restores the saved choices in the dialog and writes nothing.
void UnitsExportTest::exportSettingsRoundTripAndCancel()
{
    {
        ExportWindow dialog(*m_main, m_main.get());
        dialog.show();
        // The designed defaults.
        QCOMPARE(dialog.CBFormat()->currentIndex(), 0);
        QVERIFY(dialog.RBOpen()->isChecked());
        QVERIFY(dialog.RBRus()->isChecked());
        dialog.CBFormat()->setCurrentIndex(3);
        dialog.RBFile()->setChecked(true);
        dialog.RBEng()->setChecked(true);
        // The save dialog is cancelled, but the choices made above are still stored.
        DialogAnswer cancelled { QString() };
        dialog.confirm();
    }
    const QString ini = m_config->readIni();
    const qsizetype at = ini.indexOf(QStringLiteral("[export]"));
    QVERIFY(at >= 0);
    // Keys appear in this order and with these spellings, with booleans written as True and False.
    QVERIFY(ini.mid(at).contains(QStringLiteral("\nCBFormat_ItemIndex=3\nRBOpen_Checked=False\nRBFile_Checked=True\n"
                                                "RBEng_Checked=True\nRBRus_Checked=False\n")));

    {
        ExportWindow dialog(*m_main, m_main.get());
        dialog.show();
        QCOMPARE(dialog.CBFormat()->currentIndex(), 3);
        QVERIFY(dialog.RBFile()->isChecked());
        QVERIFY(dialog.RBEng()->isChecked());
        dialog.CBFormat()->setCurrentIndex(1);
        dialog.RBOpen()->setChecked(true);
        dialog.RBRus()->setChecked(true);
        // Cancel hides the dialog and puts its widgets back to the saved state.
        QTest::mouseClick(dialog.BtnCancel(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.CBFormat()->currentIndex(), 3);
        QVERIFY(dialog.RBFile()->isChecked());
    }
    // The changes made before Cancel never reached the file.
    QVERIFY(m_config->readIni().mid(at).contains(QStringLiteral("\nCBFormat_ItemIndex=3\nRBOpen_Checked=False\n")));

    ExportWindow dialog(*m_main, m_main.get());
    dialog.show();
    QCOMPARE(dialog.CBFormat()->currentIndex(), 3);
    QVERIFY(dialog.RBEng()->isChecked());
    // A choice in the format list hands the focus to the list's group box.
    dialog.CBFormat()->setFocus();
    dialog.formatChosen();
    QCOMPARE(dialog.focusWidget(), dialog.findChild<QGroupBox*>(QStringLiteral("GroupBox1")));
    QVERIFY(m_log->entries.isEmpty());
}

RESULTS_TEST_MAIN(UnitsExportTest)
#include "units_export_test.moc"
