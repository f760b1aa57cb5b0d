// "Сохранить как..." with the results window active (the results file, with the question for a
// millimetre table) and "Построить гистограммы" (data.tmp beside the program, the histogram
// program started by its absolute path).

#include "gui_test_support.h"
#include "results_fixtures.h"

#include "journal_table_model.h"
#include "journal_window.h"
#include "trend_window.h"
#include "units_window.h"

#include "journal/journal.h"

#include "output/cp1251.h"
#include "widgets/handoff_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeZone>
#include <QTimer>

namespace {

const std::vector<std::vector<int>> kFiveColumns = { { 100, 57, 5000, 333 }, { 37, 1, 12345, 999 }, { 3, 2, 7, 11 } };
const QByteArray kFiveColumnsFile = "100 57 5000 333 \r\n37 1 12345 999 \r\n3 2 7 11 \r\n";
const std::vector<std::vector<int>> kSixColumns
    = { { 100, 57, 5000, 333, 2000 }, { 37, 1, 12345, 999, 7 }, { 3, 2, 7, 11, 1 } };
const QByteArray kSixColumnsFile = "100 57 5000 333 2000 \r\n37 1 12345 999 7 \r\n3 2 7 11 1 \r\n";

QString handOffPath()
{
    return QDir(ProgramLauncher::programFolder()).filePath(QStringLiteral("data.tmp"));
}

} // namespace

class ResultsFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void savePixelTable();
    void saveMillimetreTable_data();
    void saveMillimetreTable();
    void saveBranTableWithItsFileNames();
    void saveNeedsResults();
    void saveComparisonFile();
    void saveRecordsInTheJournal();
    void theRealSaveDialogShowsTheJournalFields();
    void journalWindowOpensDeletesAndDrawsTheTrend();
    void handOff_data();
    void handOff();
    void handOffRefusesWhatItCannotHandOn();
    void handOffFailures();
    void handOffFromAFolderItCannotWriteTo();

private:
    /// Converts the shown table to millimetres through the units dialog.
    void toMillimetres(int places);
    /// saveAs with ResultsWindow active, the save dialog answered with fileName; returns
    /// whether the dialog was asked.
    bool saveResultsAs(
        const QString& fileName, int filterIndex = 1, std::function<void(PictureDialog&)> journalChoice = {});

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<AnsweringLog> m_log;
    std::unique_ptr<LaunchLog> m_launch;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<QTemporaryDir> m_files;
};

void ResultsFileTest::initTestCase()
{
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
}

void ResultsFileTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<AnsweringLog>();
    m_launch = std::make_unique<LaunchLog>();
    m_files = std::make_unique<QTemporaryDir>();
    QFile::remove(handOffPath());
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void ResultsFileTest::cleanup()
{
    m_main.reset();
    QFile::remove(handOffPath());
    m_launch.reset();
    m_log.reset();
    m_files.reset();
    m_config.reset();
}

void ResultsFileTest::toMillimetres(int places)
{
    whenModalShows<UnitsWindow>([places](UnitsWindow* d) {
        d->RBmm()->setChecked(true);
        d->E1()->setText(QString::number(places));
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    });
    m_main->changeUnits();
    QVERIFY(!m_main->workspace().UnitsArePixels);
}

bool ResultsFileTest::saveResultsAs(
    const QString& fileName, int filterIndex, std::function<void(PictureDialog&)> journalChoice)
{
    m_main->bringToFront(m_main->workspace().resultsWindow);
    bool asked = false;
    PictureDialog::setResponder([&](PictureDialog& d) {
        asked = true;
        [&] {
            QCOMPARE(d.objectName(), QStringLiteral("SaveDialog1"));
            QCOMPARE(d.filterNames(),
                QStringList({ "Текстовый файл (*.txt)", "Файл сравнения (*.txt)", "Все файлы (*.*)" }));
        }();
        d.setFileName(fileName);
        d.setFilterIndex(filterIndex);
        if (journalChoice)
            journalChoice(d);
        else if (d.journalEntry())
            d.setJournalEntry({ false, {}, {} });
        return !fileName.isEmpty();
    });
    m_main->saveAs();
    PictureDialog::setResponder({});
    return asked;
}

void ResultsFileTest::savePixelTable()
{
    showResults(*m_main, pixelTable(kFiveColumns));
    const QString target = m_files->filePath(QStringLiteral("pixels.txt"));
    {
        QFile old(target); // a longer file is replaced, not overwritten in part
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
    }
    QVERIFY(saveResultsAs(target));
    QCOMPARE(readFile(target), kFiveColumnsFile);
    QVERIFY(m_log->entries.isEmpty());
}

void ResultsFileTest::saveMillimetreTable_data()
{
    QTest::addColumn<bool>("groats");
    QTest::addColumn<int>("places");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("yes, 4 places") << false << 4 << true << kFiveColumnsFile;
    // The light area raises FractionDigits to 3; the file still gets the pixels of before.
    QTest::newRow("yes, groats, 1 place") << true << 1 << true << kSixColumnsFile;
    QTest::newRow("no, 4 places") << false << 4 << false
                                  << QByteArray("4,23 2,4111 9 14,0859 \r\n1,5651 0,0423 22,221 42,2577 \r\n"
                                                "0,1269 0,0846 0,0126 0,4653 \r\n");
    QTest::newRow("no, groats, 1 place") << true << 1 << false
                                         << QByteArray("4 2,28 10 13,32 4 \r\n1,48 0,04 24,69 39,96 0,014 \r\n"
                                                       "0,12 0,08 0,014 0,44 0,002 \r\n");
}

void ResultsFileTest::saveMillimetreTable()
{
    QFETCH(bool, groats);
    QFETCH(int, places);
    QFETCH(bool, yes);
    QFETCH(QByteArray, expected);
    showResults(*m_main, pixelTable(groats ? kSixColumns : kFiveColumns, groats));
    toMillimetres(places);
    const sift::ResultsTable before = shownResults(*m_main);
    m_log->answer = yes;
    const QString target = m_files->filePath(QStringLiteral("mm.txt"));
    QVERIFY(saveResultsAs(target));
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].kind, widgets::Messages::Kind::Question);
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Сохранение файла"));
    QCOMPARE(m_log->last(),
        QStringLiteral("Результаты измерений переведены в миллиметры. Перевести данные перед сохранением в пикселы?"));
    QCOMPARE(readFile(target), expected);
    QVERIFY(shownResults(*m_main) == before); // saving never changes the table
    QVERIFY(!m_main->workspace().UnitsArePixels);
}

void ResultsFileTest::saveBranTableWithItsFileNames()
{
    showResults(*m_main, branTable());
    const QString target = m_files->filePath(QStringLiteral("bran.txt"));
    QVERIFY(saveResultsAs(target));
    const QByteArray expected = QByteArray::fromStdString(sift::toCp1251("мука1.bmp 120 15 3000 40 \r\n"
                                                                         "мука2.bmp 80 9 2100 41 \r\n"));
    QCOMPARE(readFile(target), expected);
    QCOMPARE(expected.at(0), char(0xEC)); // "м" in Windows-1251
    QVERIFY(m_log->entries.isEmpty());
}

void ResultsFileTest::saveComparisonFile()
{
    // Pixels: the header holds the scan resolution and the values per record.
    showResults(*m_main, pixelTable(kSixColumns, true));
    m_main->workspace().Dpi = 1200;
    const QString groats = m_files->filePath(QStringLiteral("groats.txt"));
    QVERIFY(saveResultsAs(groats, 2));
    QCOMPARE(readFile(groats), "1200 5\r\n" + kSixColumnsFile);

    // Millimetres converted back: the resolution of the conversion, whatever Dpi is now.
    showResults(*m_main, pixelTable(kFiveColumns));
    m_main->workspace().Dpi = 600;
    toMillimetres(4);
    m_main->workspace().Dpi = 300;
    m_log->answer = true;
    const QString flour = m_files->filePath(QStringLiteral("flour.txt"));
    QVERIFY(saveResultsAs(flour, 2));
    QCOMPARE(readFile(flour), "600 4\r\n" + kFiveColumnsFile);
    QCOMPARE(m_log->entries.size(), 1); // the question about pixels, nothing else

    // The bran table has no particle records: refused, nothing written.
    showResults(*m_main, branTable());
    const QString bran = m_files->filePath(QStringLiteral("bran.txt"));
    QVERIFY(saveResultsAs(bran, 2));
    QVERIFY(!QFileInfo::exists(bran));
    QCOMPARE(m_log->entries.size(), 2);
    QCOMPARE(m_log->entries[1].kind, widgets::Messages::Kind::Error);
}

void ResultsFileTest::saveNeedsResults()
{
    // A reset table: the command does nothing for results, not even the dialog.
    QVERIFY(!saveResultsAs(m_files->filePath(QStringLiteral("none.txt"))));
    // A cancelled dialog writes nothing.
    showResults(*m_main, pixelTable(kFiveColumns));
    QVERIFY(saveResultsAs(QString()));
    QVERIFY(QDir(m_files->path()).entryList(QDir::Files).isEmpty());
    // A file that cannot be created is reported.
    const QString bad = m_files->filePath(QStringLiteral("no/such/folder.txt"));
    QVERIFY(saveResultsAs(bad));
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].kind, widgets::Messages::Kind::Error);
    QVERIFY(m_log->last().contains(bad));
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Ситоскопия"));
}

void ResultsFileTest::saveRecordsInTheJournal()
{
    // The check box is on the first time, with the picture's name as the sample.
    showResults(*m_main, pixelTable(kFiveColumns));
    m_main->workspace().SourceFileName = m_files->filePath(QStringLiteral("мука 7.bmp"));
    m_main->workspace().Dpi = 1200;
    m_main->workspace().LastAnalysis = QStringLiteral("flour");
    std::optional<PictureDialog::JournalEntry> offered;
    QVERIFY(saveResultsAs(m_files->filePath(QStringLiteral("a.txt")), 1, [&](PictureDialog& d) {
        offered = d.journalEntry();
        d.setJournalEntry({ true, QStringLiteral("Мука в/с"), QStringLiteral("Иванова") });
    }));
    QVERIFY(offered && offered->record);
    QCOMPARE(offered->sample, QStringLiteral("мука 7"));
    QVERIFY(m_log->entries.isEmpty());
    {
        journal::Journal j(journal::defaultJournalPath());
        QVERIFY(journal::defaultJournalPath().startsWith(m_config->file(QString())));
        const auto list = j.list();
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list[0].sample, QStringLiteral("Мука в/с"));
        QCOMPARE(list[0].operatorName, QStringLiteral("Иванова"));
        QCOMPARE(list[0].analysis, QStringLiteral("flour"));
        QCOMPARE(list[0].dpi, 1200);
        QCOMPARE(list[0].n, qint64(3));
        const auto rows = j.particles(list[0].id);
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[1].area, 12345.0);
    }
    // A millimetre table goes in as the pixels it came from; the operator is offered again.
    toMillimetres(4);
    m_log->answer = false; // the file itself in millimetres
    QVERIFY(saveResultsAs(m_files->filePath(QStringLiteral("b.txt")), 1, [&](PictureDialog& d) {
        offered = d.journalEntry();
        d.setJournalEntry({ false, QStringLiteral("x"), QStringLiteral("Петров") });
    }));
    QCOMPARE(offered->operatorName, QStringLiteral("Иванова"));
    QCOMPARE(journal::Journal(journal::defaultJournalPath()).list().size(), std::size_t(1));
    // In a section of its own: the windows' sections keep exactly their keys.
    const QString ini = m_config->readIni();
    QVERIFY(ini.contains(QStringLiteral("[journal]")));
    QVERIFY(ini.contains(QStringLiteral("Record=False")));
    QVERIFY(ini.contains(QStringLiteral("Operator=Иванова")));
    // Unchecked it stays unchecked; checked again, the millimetre table records whole pixels.
    QVERIFY(saveResultsAs(m_files->filePath(QStringLiteral("c.txt")), 1, [&](PictureDialog& d) {
        offered = d.journalEntry();
        d.setJournalEntry({ true, QStringLiteral("Мука в/с"), QStringLiteral("Иванова") });
    }));
    QVERIFY(!offered->record);
    journal::Journal j(journal::defaultJournalPath());
    const auto list = j.list();
    QCOMPARE(list.size(), std::size_t(2));
    QCOMPARE(j.particles(list[0].id)[1].area, 12345.0);
    QCOMPARE(list[0].x50, list[1].x50);
}

void ResultsFileTest::theRealSaveDialogShowsTheJournalFields()
{
    showResults(*m_main, pixelTable(kFiveColumns));
    m_main->workspace().SourceFileName = m_files->filePath(QStringLiteral("проба 3.bmp"));
    m_main->bringToFront(m_main->workspace().resultsWindow);
    bool seen = false;
    QTimer::singleShot(300, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto* record = dialog->findChild<QCheckBox*>(QStringLiteral("CBJournal"));
        auto* sample = dialog->findChild<QLineEdit*>(QStringLiteral("EJournalSample"));
        QVERIFY(record && sample);
        QCOMPARE(record->text(), QStringLiteral("Записать в журнал"));
        QVERIFY(record->isChecked());
        QCOMPARE(sample->text(), QStringLiteral("проба 3"));
        seen = true;
        if (qEnvironmentVariableIsSet("SIFTLAB_SHOTS"))
            dialog->grab().save(QString::fromLocal8Bit(qgetenv("SIFTLAB_SHOTS")) + "/journal_save_dialog.png");
        static_cast<QDialog*>(dialog)->reject();
    });
    m_main->saveAs();
    QVERIFY(seen);
    QVERIFY(journal::Journal(journal::defaultJournalPath()).list().empty()); // cancelled: nothing recorded
}

void ResultsFileTest::journalWindowOpensDeletesAndDrawsTheTrend()
{
    {
        journal::Journal j(journal::defaultJournalPath());
        const double x50s[] = { 1.0, 1.1, 0.9, 1.05 };
        for (int i = 0; i < 4; ++i) {
            journal::Analysis a;
            a.time = QDateTime(QDate(2026, 5, 1 + i), QTime(9, 0), QTimeZone::utc());
            a.sample = QStringLiteral("Крупа");
            a.x50 = x50s[i];
            a.n = 3;
            std::vector<journal::ParticleRow> rows(3);
            for (int r = 0; r < 3; ++r)
                rows[std::size_t(r)] = { double(10 + r + i), 5, double(100 * (i + 1) + r), 30, std::nullopt };
            j.record(a, rows);
        }
    }
    m_main->showJournal();
    auto* window = m_main->findChild<JournalWindow*>();
    QVERIFY(window);
    QCOMPARE(window->model().analyses().size(), std::size_t(4));
    // Newest first: row 0 is the fourth analysis; its particles come back into the results window.
    window->table()->selectRow(0);
    window->openSelected();
    const sift::ResultsTable& shown = shownResults(*m_main);
    QCOMPARE(QString::fromStdString(shown.cell(3, 1)), QStringLiteral("400"));
    QCOMPARE(QString::fromStdString(shown.cell(1, 3)), QStringLiteral("15"));
    QCOMPARE(shown.rowCount(), 4);

    // Delete asks first: No keeps it, Yes deletes it.
    m_log->answer = false;
    window->deleteSelected();
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].kind, widgets::Messages::Kind::Question);
    QVERIFY(m_log->last().startsWith(QStringLiteral("Удалить из журнала анализ 4 (Крупа")));
    QCOMPARE(window->model().analyses().size(), std::size_t(4));
    m_log->answer = true;
    window->deleteSelected();
    QCOMPARE(window->model().analyses().size(), std::size_t(3));

    // The trend of the three left: mean 1, sample sigma 0.1, limits 0.7 and 1.3.
    window->showTrend();
    auto* trend = window->findChild<TrendWindow*>();
    QVERIFY(trend);
    QCOMPARE(trend->figureColumn(), QStringLiteral("x50"));
    QCOMPARE(trend->trend().values, (std::vector<double> { 1.0, 1.1, 0.9 }));
    QVERIFY(std::abs(trend->trend().mean - 1.0) < 1e-12);
    QVERIFY(std::abs(trend->trend().upper - 1.3) < 1e-12);
    QVERIFY(std::abs(trend->trend().lower - 0.7) < 1e-12);
    const QString csv = m_files->filePath(QStringLiteral("trend.csv"));
    const QString png = m_files->filePath(QStringLiteral("trend.png"));
    widgets::Messages::setSaveFileHandler(
        [&](const QString& filter, QString*) { return filter.contains(QLatin1String("png")) ? png : csv; });
    trend->saveCsv();
    trend->savePng();
    widgets::Messages::setSaveFileHandler({});
    const QByteArray text = readFile(csv);
    QVERIFY(text.startsWith("id,time,x50,mean,lower,upper\n1,2026-05-01T09:00:00.000Z,1,1,"));
    QCOMPARE(text.count('\n'), 4);
    QImage picture(png);
    QVERIFY(picture.width() >= 900 && picture.height() >= 500);
    if (qEnvironmentVariableIsSet("SIFTLAB_SHOTS")) {
        trend->render(QSize(900, 520)).save(QString::fromLocal8Bit(qgetenv("SIFTLAB_SHOTS")) + "/journal_trend.png");
        window->grab().save(QString::fromLocal8Bit(qgetenv("SIFTLAB_SHOTS")) + "/journal_window.png");
    }
}

void ResultsFileTest::handOff_data()
{
    QTest::addColumn<bool>("groats");
    QTest::addColumn<int>("dpi"); // the resolution box entry's value
    QTest::addColumn<int>("places"); // 0: the table stays in pixels
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("pixels") << false << 600 << 0 << kFiveColumnsFile;
    QTest::newRow("millimetres, 4 places") << false << 600 << 4 << kFiveColumnsFile;
    QTest::newRow("groats, pixels") << true << 600 << 0 << kSixColumnsFile;
    QTest::newRow("groats, millimetres, 1 place") << true << 600 << 1 << kSixColumnsFile;
    QTest::newRow("groats, millimetres, 2 places") << true << 600 << 2 << kSixColumnsFile;
    // At 2400 dpi with 1 place the area factor needs 4 places before it is positive.
    QTest::newRow("2400 dpi, 1 place") << true << 2400 << 1 << kSixColumnsFile;
}

void ResultsFileTest::handOff()
{
    QFETCH(bool, groats);
    QFETCH(int, dpi);
    QFETCH(int, places);
    QFETCH(QByteArray, expected);
    Workspace& ws = m_main->workspace();
    showResults(*m_main, pixelTable(groats ? kSixColumns : kFiveColumns, groats));
    m_main->resolutionBoxChosen(dpi == 2400 ? 0 : 2);
    if (places > 0)
        toMillimetres(places);
    const sift::ResultsTable before = shownResults(*m_main);
    const int fractionDigits = ws.FractionDigits;

    m_main->buildHistograms();
    QCOMPARE(readFile(handOffPath()), expected);
    QCOMPARE(m_launch->started,
        QStringList { QDir(ProgramLauncher::programFolder()).filePath(QStringLiteral("histogram")) });
    QVERIFY(QFileInfo(m_launch->started[0]).isAbsolute());
    QVERIFY(m_log->entries.isEmpty());
    QVERIFY(shownResults(*m_main) == before);
    QCOMPARE(ws.UnitsArePixels, places == 0);
    QCOMPARE(int(ws.FractionDigits), fractionDigits);
    QCOMPARE(m_main->progressBar()->value(), 0);
    QVERIFY(m_main->panel(1)->text().isEmpty());
    QVERIFY(m_main->panel(3)->text().isEmpty());

    // Every use rewrites the file and starts one more instance.
    showResults(*m_main, pixelTable({ { 1, 2, 3, 4 } }));
    m_main->buildHistograms();
    QCOMPARE(readFile(handOffPath()), QByteArray("1 2 3 4 \r\n"));
    QCOMPARE(m_launch->started.size(), 2);

    // The file goes when the program ends.
    m_main->close();
    QVERIFY(!QFileInfo::exists(handOffPath()));
}

void ResultsFileTest::handOffRefusesWhatItCannotHandOn()
{
    const QString noData = QStringLiteral("Нет данных для построения гистограмм.");
    m_main->buildHistograms(); // the reset table
    showResults(*m_main, branTable());
    m_main->buildHistograms();
    QCOMPARE(m_log->entries.size(), 2);
    for (const auto& e : m_log->entries) {
        QCOMPARE(e.caption, QStringLiteral("Ситоскопия"));
        QCOMPARE(e.text, noData);
    }
    QVERIFY(!QFileInfo::exists(handOffPath()));
    QVERIFY(m_launch->started.isEmpty());
}

void ResultsFileTest::handOffFailures()
{
    showResults(*m_main, pixelTable(kFiveColumns));
    // The histogram program does not start: nothing is said, the file stays.
    m_launch->succeeds = false;
    m_main->buildHistograms();
    QVERIFY(m_log->entries.isEmpty());
    QCOMPARE(readFile(handOffPath()), kFiveColumnsFile);
    QCOMPARE(m_launch->started.size(), 1);

    // The file cannot be written (a folder stands in its place): the error, and no start.
    QVERIFY(QFile::remove(handOffPath()));
    QVERIFY(QDir().mkdir(handOffPath()));
    m_main->buildHistograms();
    QDir().rmdir(handOffPath());
    QCOMPARE(m_log->entries.size(), 1);
    QCOMPARE(m_log->entries[0].kind, widgets::Messages::Kind::Error);
    QCOMPARE(m_log->entries[0].caption, QStringLiteral("Ситоскопия"));
    QCOMPARE(m_launch->started.size(), 1);
    QCOMPARE(m_main->progressBar()->value(), 0);

    // A millimetre cell that is not a number (a point where the system writes a comma): the
    // error names it and nothing is written.
    QVERIFY(QFile::remove(handOffPath()) || !QFileInfo::exists(handOffPath()));
    sift::ResultsTable table = pixelTable(kFiveColumns);
    table.setCell(2, 3, "4.23");
    showResults(*m_main, table);
    m_main->workspace().UnitsArePixels = false;
    m_main->buildHistograms();
    QCOMPARE(m_log->entries.size(), 2);
    QCOMPARE(m_log->entries[1].kind, widgets::Messages::Kind::Error);
    QVERIFY(m_log->last().contains(QStringLiteral("4.23")));
    QVERIFY(!QFileInfo::exists(handOffPath()));
    QCOMPARE(m_launch->started.size(), 1);
}

// An installed program: its folder (here /proc, where not even root creates a file) takes no
// data.tmp, so the per-user folder $XDG_DATA_HOME/siftlab does; the histogram program, asking with
// the same program folder, looks there too.
void ResultsFileTest::handOffFromAFolderItCannotWriteTo()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    const QString programs = ProgramLauncher::programFolder();
    ProgramLauncher::setProgramFolder(QStringLiteral("/proc"));
    showResults(*m_main, pixelTable(kFiveColumns));
    m_main->buildHistograms();
    const QString perUser = QDir(home.path()).filePath(QStringLiteral("siftlab/data.tmp"));
    QCOMPARE(readFile(perUser), kFiveColumnsFile);
    QVERIFY(m_log->entries.isEmpty());
    QCOMPARE(m_launch->started, QStringList { QStringLiteral("/proc/histogram") });
    QCOMPARE(QDir(widgets::handOffFolder(QStringLiteral("/proc"))).filePath(QStringLiteral("data.tmp")), perUser);
    // The system's program folders take nothing even when this user (root) could write there; a
    // folder of one's own does.
    for (const char* system : { "/usr/bin", "/usr/local/bin", "/usr/bin/../lib", "/bin", "/sbin" })
        QCOMPARE(widgets::handOffFolder(QString::fromLatin1(system)), QFileInfo(perUser).path());
    QCOMPARE(widgets::handOffFolder(home.path()), home.path());
    m_main->close();
    QVERIFY(!QFileInfo::exists(perUser));
    ProgramLauncher::setProgramFolder(programs);
    qunsetenv("XDG_DATA_HOME");
}

RESULTS_TEST_MAIN(ResultsFileTest)
#include "results_file_test.moc"
