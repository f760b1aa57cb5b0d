// The batch windows (flour, grain, groats): the files chosen in the open dialog, the table of all
// files against the core's run, the enabling rules and defaults, the stored settings, the file
// counter and Esc.

#include "analysis_test_support.h"

#include "album_window.h"
#include "batch_flour_window.h"
#include "batch_grain_window.h"
#include "batch_groats_window.h"
#include "bran_window.h"
#include "core_batch.h"
#include "picture_dialog.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include "output/particle_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace {

/// Answers the next open dialogs with these files (none: cancelled); remembers the filter index
/// the dialog offered.
class FilesAnswer {
public:
    // PictureDialog keeps a single static responder, so while a FilesAnswer lives it answers every
    // open dialog in the test. It must therefore be constructed before the command or
    // chooseFiles() call that opens the dialog.
    explicit FilesAnswer(const QStringList& files)
    {
        // The lambda captures this and a copy of the list. The destructor resets the responder, so
        // no dialog can reach a destroyed object.
        PictureDialog::setResponder([this, files](PictureDialog& dialog) {
            // The filter index and filter names are read before any file is set. This lets a test
            // check what the window offered: one BMP filter for the flour batch, three filters
            // with index 3 for the groats batch.
            offeredIndex = dialog.filterIndex();
            offeredFilters = dialog.filterNames();
            dialog.setFileNames(files);
            // When the list is empty the responder returns false. The dialog then reports a
            // cancel, chooseFiles() fails, and the command returns without showing its window.
            return !files.isEmpty();
        });
    }
    // Clearing the responder here keeps later dialogs from being answered with this test's stale
    // file names.
    ~FilesAnswer() { PictureDialog::setResponder({}); }
    int offeredIndex = 0;
    QStringList offeredFilters;
};

// Each path goes through QFile::encodeName, so the core gets the same file-name bytes in the local
// 8-bit encoding that the window hands on.
std::vector<std::string> pathsOf(const QStringList& files)
{
    std::vector<std::string> out;
    for (const QString& f : files)
        out.push_back(QFile::encodeName(f).toStdString());
    return out;
}

// Runs the core batch straight on the same files, with a fresh stop token that is never set and no
// progress display. The tests compare the window's table with this result.
sift::BatchResult coreRun(const QStringList& files, const sift::BatchParams& params)
{
    sift::StopToken token;
    sift::NullProgress none;
    return sift::runBatch(pathsOf(files), params, 1, token, none);
}

/// A 1-bit picture of w x h with a 2 x 2 particle every 5 pixels: many particles, a long run.
sift::Picture manyParticles(int w, int h)
{
    // Worked numbers for 1600 x 1600: y takes 5, 10, ..., 1590 (318 rows) because y + 2 must stay
    // below 1595. x takes 5, ..., 1585 (317 columns) because x + 2 must stay below 1590. That
    // gives 100,806 separate 2 x 2 particles, kept apart by three-pixel gaps.
    sift::Picture p(w, h, sift::PixelFormat::Bit1);
    for (int y = 5; y + 2 < h - 5; y += 5)
        for (int x = 5; x + 2 < w - 10; x += 5)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    setBit(p, x + dx, y + dy);
    return p;
}

/// Records the texts panel 2 shows while a run processes events.
class PanelWatch {
public:
    // A zero-interval timer fires on each turn of the event loop, so it samples only while a run
    // processes events. A text is appended only when it differs from the last one recorded, so a
    // counter shown many times is kept once.
    explicit PanelWatch(QLabel* panel)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, panel] {
            const QString text = panel->text();
            if (texts.isEmpty() || texts.last() != text)
                texts.append(text);
            // onText lets a test act in mid-run, on the same thread that processes the run's
            // events.
            if (onText)
                onText(text);
        });
        // The timer only starts here. It stops when the watch, and the m_timer member with it,
        // goes out of scope at the end of the test.
        m_timer.start(0);
    }
    QStringList texts;
    // This callback is optional. It is left empty unless a test assigns it before the command
    // starts.
    std::function<void(const QString&)> onText;

private:
    QTimer m_timer;
};

// Paper of brightness paper .. paper + 6 with twelve 7 x 7 squares of brightness ink.
sift::Picture paperWithSquares(int paper, int ink)
{
    // Worked example: squares lie where x % 20 and y % 20 are both in 5..11. That gives 4 squares
    // across 80 and 3 down 60, twelve in all. The paper adds (3x + y) % 7, so paper 37 spans
    // 37..43 and paper 120 spans 120..126.
    sift::Picture p(80, 60, sift::PixelFormat::Bit24);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool square = (x % 20) >= 5 && (x % 20) < 12 && (y % 20) >= 5 && (y % 20) < 12;
            // The rows hold three bytes per pixel. All three are set to the same value, so the
            // picture is grey.
            uint8_t* px = p.row(y) + 3 * x;
            px[0] = px[1] = px[2] = uint8_t(square ? ink : paper + (3 * x + y) % 7);
        }
    return p;
}

} // namespace

class BatchWindowsTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void flourBatchNumbersAcrossFiles();
    void flourBatchEscEmptiesTheTable();
    void dialogCancelledShowsNoWindow();
    void groatsBatchPreparationAndSettings();
    void unreadableFileStopsTheRun();
    void grainBatchAutoLevelPerPicture();
    void branEvaluationRefusesAndEvaluates();
    void branAutoLevelPerPicture();
    void albumWritesWhatTheCoreWrites();
    void albumAutoLevelPerPicture();

private:
    // Writes the picture as BMP into the fixture's configuration folder and returns the full path.
    // Both the window (through FilesAnswer) and coreRun() then read that same file.
    QString writeBmp(const QString& name, const sift::Picture& picture)
    {
        const QString path = m_config->file(name);
        writeFile(path, sift::encodeBmp(picture));
        return path;
    }
};

void BatchWindowsTest::init()
{
    startMainWindow();
    // Each test needs a shown main window, so its actions, shortcuts and modal windows behave as
    // they do for a user.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void BatchWindowsTest::cleanup()
{
    stopMainWindow();
}

void BatchWindowsTest::flourBatchNumbersAcrossFiles()
{
    // The colour picture sits between two flour pictures. The flour batch skips it, so numbering
    // must carry on from a.bmp into b.bmp, and panel 3 may name only the first and third files.
    const QStringList files { writeBmp(QStringLiteral("a.bmp"), flourPicture()),
        writeBmp(QStringLiteral("colour.bmp"), colourParticles()), writeBmp(QStringLiteral("b.bmp"), flourPicture()) };
    Workspace& ws = m_main->workspace();
    // Set to false first, so the later check proves the batch run itself switches to pixel units.
    ws.UnitsArePixels = false;
    FilesAnswer answer(files);
    PanelWatch watch(m_main->panel(2));
    PanelWatch described(m_main->panel(3));
    // The callback runs while the modal window is shown, before trigger() returns. It checks the
    // window's first state and then accepts it.
    whenModalShows<BatchFlourWindow>([&](BatchFlourWindow* form) {
        QVERIFY(!form->previewButton());
        QCOMPARE(form->filterTriple()->value(), 10);
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("GroupBox2"))->property("title").toString(),
            QStringLiteral(" Фильтр по площади "));
        // Only the edit gets 5; the triple still holds 10 until OK copies the edit. The core run
        // with 5 and the stored TB2_Position of 5 both depend on that copy.
        form->filterTriple()->E()->setText(QStringLiteral("5")); // OK copies the edit first
        form->confirm();
    });
    m_main->action(QStringLiteral("NGrFlourNF"))->trigger();

    QCOMPARE(answer.offeredFilters, QStringList { QStringLiteral("Точечный рисунок (*.bmp)") });
    const sift::BatchResult expected = coreRun(files, { sift::BatchKind::Flour, 5 });
    QVERIFY(expected.rows.size() > 20);
    // The last row's number equals the row count. Restarting at 1 for each file would break this.
    QCOMPARE(expected.rows.back().number, int(expected.rows.size())); // numbered across the files
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    QVERIFY(table == sift::particleResultsTable(expected.rows));
    QVERIFY(ws.ResultsPresent);
    QVERIFY(ws.UnitsArePixels);
    QCOMPARE(m_main->activeDocument(), ws.resultsWindow);
    // The counter reaches 3/3 even though one file is skipped, so it counts every chosen file.
    // Joining the recorded texts with '|' puts them all into the failure message.
    QVERIFY2(watch.texts.contains(QStringLiteral(" Файл: 3/3")), qPrintable(watch.texts.join(QLatin1Char('|'))));
    QVERIFY(!m_main->panel(2)->text().startsWith(QStringLiteral(" Файл"))); // the memory indicator again
    // Panel 3 names each accepted picture (the colour file is skipped), and is empty at the end.
    const sift::Picture flour = flourPicture();
    // The expected description is size, depth and the native path. Filtering on " бит) - " leaves
    // out panel 3's other texts recorded during the run.
    const QString size = QStringLiteral(" %1 x %2 Чёрно-белое (1 бит) - ").arg(flour.width()).arg(flour.height());
    QStringList names;
    for (const QString& text : described.texts)
        if (text.contains(QStringLiteral(" бит) - ")))
            names << text;
    QCOMPARE(
        names, (QStringList { size + QDir::toNativeSeparators(files[0]), size + QDir::toNativeSeparators(files[2]) }));
    QVERIFY(m_main->panel(3)->text().isEmpty());
    // The settings go to the nflour section: the copied edit text and the trackbar position both
    // become 5.
    QCOMPARE(stored("nflour", "E2_Text"), QStringLiteral("5"));
    QCOMPARE(stored("nflour", "TB2_Position"), QStringLiteral("5"));
    QCOMPARE(stored("nflour", "OpenDialog1_FilterIndex"), QString()); // one filter: not kept
}

void BatchWindowsTest::flourBatchEscEmptiesTheTable()
{
    // Four pictures with about 100,806 particles each make the run long enough for Esc to arrive
    // while it is still going.
    const sift::Picture big = manyParticles(1600, 1600);
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files.append(writeBmp(QStringLiteral("big%1.bmp").arg(i), big));
    Workspace& ws = m_main->workspace();
    FilesAnswer answer(files);
    PanelWatch watch(m_main->panel(2));
    bool pressed = false;
    BatchFlourWindow* window = nullptr;
    // Esc is pressed once, when the counter first shows a file past the first. By then the first
    // file's rows exist and must also be removed. The pressed flag stops later timer ticks from
    // pressing again, and window stays null until the modal window shows.
    watch.onText = [&](const QString& text) {
        if (!pressed && window && text.startsWith(QStringLiteral(" Файл: "))
            && !text.startsWith(QStringLiteral(" Файл: 1/"))) {
            pressed = true;
            QTest::keyClick(window, Qt::Key_Escape);
        }
    };
    // The modal window's pointer is saved for onText. confirm() starts the run from inside the
    // modal window.
    whenModalShows<BatchFlourWindow>([&](BatchFlourWindow* form) {
        window = form;
        form->confirm();
    });
    m_main->action(QStringLiteral("NGrFlourNF"))->trigger();
    QVERIFY(pressed);
    // Equal to a default-built ResultsTable, so no header or row is left.
    QVERIFY(ws.resultsWindow->model().table() == sift::ResultsTable()); // the rows of the first file too
    QVERIFY(!ws.ResultsPresent);
}

void BatchWindowsTest::dialogCancelledShowsNoWindow()
{
    FilesAnswer answer({});
    BatchGroatsWindow form(*m_main, m_main.get());
    // With the empty answer the responder returns false, so choosing files fails.
    QVERIFY(!form.chooseFiles());
    QCOMPARE(answer.offeredIndex, 3); // "Файлы изображений (*.bmp, *.jpg)"
    QCOMPARE(answer.offeredFilters.size(), 3);
    // The command returns without showing its window (a modal window would wait here for ever).
    m_main->action(QStringLiteral("NNedodirNF"))->trigger();
    QVERIFY(!form.isVisible());
}

void BatchWindowsTest::groatsBatchPreparationAndSettings()
{
    const QStringList files { writeBmp(QStringLiteral("c1.bmp"), colourParticles()),
        writeBmp(QStringLiteral("flour.bmp"), flourPicture()), writeBmp(QStringLiteral("c2.bmp"), colourParticles()) };
    Workspace& ws = m_main->workspace();
    FilesAnswer answer(files);
    whenModalShows<BatchGroatsWindow>([&](BatchGroatsWindow* form) {
        // Checks the state as created: auto contrast on, and the light and smoothing pairs
        // disabled until their boxes are checked.
        QCOMPARE(form->innerTriple()->TB()->minimum(), 45); // as created
        QVERIFY(form->autoContrastBox()->isChecked());
        QVERIFY(!form->lightPair()->E()->isEnabled());
        QVERIFY(!form->smoothPair()->UD()->isEnabled());
        QVERIFY(!form->findChild<QSlider*>(QStringLiteral("TB4"))); // the pairs have no trackbar
        form->lightBox()->click();
        QVERIFY(form->lightPair()->E()->isEnabled());
        QVERIFY(form->lightPair()->UD()->isEnabled());
        form->lightPair()->E()->setText(QStringLiteral("30"));
        form->smoothBox()->click();
        // One step up from the pair's starting value gives the two passes that the expected
        // parameters and the stored UD5_Position use.
        form->smoothPair()->UD()->stepBy(1);
        form->triple(0)->setValue(60);
        // Setting the level triple to 60 raises the inner triple's minimum to 61, one above the
        // level. The inner value of 150 stays inside that range.
        QCOMPARE(form->innerTriple()->TB()->minimum(), 61);
        form->innerTriple()->E()->setText(QStringLiteral("150"));
        form->triple(1)->setValue(4);
        form->confirm();
    });
    m_main->action(QStringLiteral("NNedodirNF"))->trigger();

    // Each field here mirrors one change made in the window. brighten and light stand for the
    // checked light box and its 30, smooth and smoothPasses for the smoothing box and its two
    // steps.
    sift::BatchParams params = sift::defaultBatchParams(sift::BatchKind::Groats);
    params.level = 60;
    params.inner = 150;
    params.filter = 4;
    params.brighten = true;
    params.light = 30;
    params.smooth = true;
    params.smoothPasses = 2;
    const sift::BatchResult expected = coreRun(files, params);
    QCOMPARE(expected.rows.size(), std::size_t(8)); // four in each colour file, none from the 1-bit one
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    // The light flag adds a light-area column. Its header is cell(5, 0); cell takes the column
    // first and the row second, with headers in row 0.
    QVERIFY(table == sift::particleResultsTable(expected.rows, { .lightColumn = true }));
    QCOMPARE(QString::fromStdString(table.cell(5, 0)), QStringLiteral("Площадь (светл.)"));
    // These values are stored in the ncroup section: the filter index, the checked light box, its
    // enabled edit, the smoothing steps and the inner level.
    QCOMPARE(stored("ncroup", "OpenDialog1_FilterIndex"), QStringLiteral("3"));
    QCOMPARE(stored("ncroup", "CBLight_Checked"), QStringLiteral("True"));
    QCOMPARE(stored("ncroup", "E4_Enabled"), QStringLiteral("True"));
    QCOMPARE(stored("ncroup", "UD5_Position"), QStringLiteral("2"));
    QCOMPARE(stored("ncroup", "TB3_Position"), QStringLiteral("150"));

    // The next opening comes back as left; the defaults reset the preparation and the inner level.
    BatchGroatsWindow form(*m_main, m_main.get());
    QVERIFY(form.lightPair()->E()->isEnabled());
    QCOMPARE(form.lightPair()->value(), 30);
    form.restoreDefaults();
    QCOMPARE(form.innerTriple()->TB()->minimum(), 46);
    QCOMPARE(form.innerTriple()->value(), 70);
    QCOMPARE(form.triple(1)->value(), 20);
    QVERIFY(!form.lightBox()->isChecked());
    QVERIFY(!form.lightPair()->E()->isEnabled());
    QCOMPARE(form.lightPair()->value(), 1);
    QVERIFY(form.autoContrastBox()->isChecked());
    QVERIFY(form.params() == sift::defaultBatchParams(sift::BatchKind::Groats));
}

void BatchWindowsTest::grainBatchAutoLevelPerPicture()
{
    // One level cannot serve dark and light paper; each picture's own level finds all 24 squares.
    const QStringList files { writeBmp(QStringLiteral("dark.bmp"), paperWithSquares(37, 190)),
        writeBmp(QStringLiteral("light.bmp"), paperWithSquares(120, 230)) };
    Workspace& ws = m_main->workspace();
    FilesAnswer answer(files);
    whenModalShows<BatchGrainWindow>([&](BatchGrainWindow* form) {
        QVERIFY(form->triple(0)->isEnabled());
        QVERIFY(!form->autoMethodBox()->isEnabled());
        // The click switches auto contrast off, which the expected autoContrast = false mirrors.
        // The second click turns on auto level, which disables the level triple and enables the
        // method box.
        form->autoContrastBox()->click();
        form->autoLevelBox()->click();
        QVERIFY(!form->triple(0)->isEnabled());
        form->autoMethodBox()->setCurrentIndex(1); // triangle
        form->confirm();
    });
    m_main->action(QStringLiteral("NGrGrNF"))->trigger();

    sift::BatchParams params = sift::defaultBatchParams(sift::BatchKind::Grain);
    params.autoContrast = false;
    params.autoMethod = sift::AutoThresholdMethod::Triangle;
    const sift::BatchResult expected = coreRun(files, params);
    // Twelve squares from each picture. There is one level per file, in file order, and panel 3
    // lists them the same way.
    QCOMPARE(expected.rows.size(), std::size_t(24));
    QCOMPARE(expected.levels.size(), std::size_t(2));
    QVERIFY(ws.resultsWindow->model().table() == sift::particleResultsTable(expected.rows, {}));
    QCOMPARE(m_main->panel(3)->text(),
        QStringLiteral(" Уровень (Треугольник): dark.bmp %1, light.bmp %2")
            .arg(*expected.levels[0].level)
            .arg(*expected.levels[1].level));
    // Without a method the core falls back to the fixed level and finds only one picture's twelve
    // squares. This proves the per-picture level matters.
    params.autoMethod.reset();
    QCOMPARE(coreRun(files, params).rows.size(), std::size_t(12)); // the fixed level
    // The automatic level is not stored: the next opening has the level triple back.
    BatchGrainWindow form(*m_main, m_main.get());
    QVERIFY(!form.autoLevelBox()->isChecked());
    QVERIFY(form.triple(0)->isEnabled());
}

void BatchWindowsTest::unreadableFileStopsTheRun()
{
    const QString broken = m_config->file(QStringLiteral("broken.bmp"));
    // The file starts with the BMP signature and then ends, so reading it fails.
    writeFile(broken, { 'B', 'M', 1, 2, 3 });
    const QStringList files { writeBmp(QStringLiteral("a.bmp"), flourPicture()), broken };
    Workspace& ws = m_main->workspace();
    FilesAnswer answer(files);
    BatchFlourWindow form(*m_main, m_main.get());
    QVERIFY(form.chooseFiles());
    // The log is cleared after choosing files, so the count covers only the run's messages.
    m_log->clear();
    form.confirm();
    QCOMPARE(m_log->entries().size(), 1); // the file's error
    QCOMPARE(m_log->entries().first().kind, widgets::Messages::Kind::Error);
    QVERIFY(!m_log->last().isEmpty());
    // The rows of the file before stay.
    const sift::BatchResult first = coreRun({ files[0] }, { sift::BatchKind::Flour, 10 });
    QVERIFY(ws.resultsWindow->model().table() == sift::particleResultsTable(first.rows));
}

void BatchWindowsTest::branAutoLevelPerPicture()
{
    const QStringList files { writeBmp(QStringLiteral("dark.bmp"), paperWithSquares(37, 190)),
        writeBmp(QStringLiteral("light.bmp"), paperWithSquares(180, 240)) };
    Workspace& ws = m_main->workspace();
    FilesAnswer answer(files);
    BranWindow form(*m_main, m_main.get());
    QVERIFY(form.chooseFiles());
    QVERIFY(form.field(0)->isEnabled());
    QVERIFY(!form.autoMethodBox()->isEnabled());
    form.autoLevelBox()->click();
    QVERIFY(!form.field(0)->isEnabled());
    form.confirm();
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // Only the method is set. The window's method box was left untouched, so the expected run uses
    // Otsu with the other parameters at their defaults.
    sift::BranParams params;
    params.autoMethod = sift::AutoThresholdMethod::Otsu;
    // The core gets the system locale's decimal point as one char, or '.' when the locale's point
    // is more than one character.
    const QString point = QLocale::system().decimalPoint();
    sift::StopToken token;
    sift::NullProgress none;
    const sift::BranRunResult expected = sift::runBranEvaluation(
        pathsOf(files), params, point.size() == 1 ? char(point[0].unicode()) : '.', 1, token, none);
    QCOMPARE(expected.rows.size(), std::size_t(2));
    // Each picture's paper is its dark class: the same dark share on both.
    QCOMPARE(expected.rows[0].overall.substr(7), expected.rows[1].overall.substr(7));
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(QString::fromStdString(table.cell(1, 2)), QString::fromStdString(expected.rows[1].overall));
    QCOMPARE(m_main->panel(3)->text(), QStringLiteral(" Общий уровень (Оцу): dark.bmp 44, light.bmp 187"));
}

void BatchWindowsTest::branEvaluationRefusesAndEvaluates()
{
    const QStringList files { writeBmp(QStringLiteral("c1.bmp"), colourParticles()),
        writeBmp(QStringLiteral("flour.bmp"), flourPicture()),
        writeBmp(QStringLiteral("c2.bmp"), testPicture24(64, 48, true)) };
    Workspace& ws = m_main->workspace();
    FilesAnswer answer(files);
    BranWindow form(*m_main, m_main.get());
    QVERIFY(form.chooseFiles());
    // The fields open with 170 in the first and 1 in the sixth.
    QCOMPARE(form.field(0)->text(), QStringLiteral("170"));
    QCOMPARE(form.field(5)->text(), QStringLiteral("1"));

    // Refused input: a message, and the window stays open without a run.
    const struct {
        const char* x;
        const char* y;
        const char* message;
    } refused[] = {
        { "", "1", sift::kBranEmptyField },
        { "0", "1", sift::kBranZeroCriterion },
        { "9", "8", sift::kBranTooManyCells },
    };
    // Each refused pair is written into the sixth and seventh...
    for (const auto& r : refused) {
        form.field(4)->setText(QString::fromLatin1(r.x));
        form.field(5)->setText(QString::fromLatin1(r.y));
        m_log->clear();
        form.confirm();
        QCOMPARE(m_log->last(), QString::fromUtf8(r.message));
        QCOMPARE(form.result(), 0);
    }

    form.field(1)->setText(QStringLiteral("100")); // blue
    form.field(4)->setText(QStringLiteral("2"));
    form.field(5)->setText(QStringLiteral("3"));
    form.confirm();
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // The values are listed in field order 0 to 5, matching what the window holds after the edits
    // above.
    const sift::BranParams params { 170, 100, 170, 170, 2, 3 };
    const QString point = QLocale::system().decimalPoint();
    sift::StopToken token;
    sift::NullProgress none;
    const sift::BranRunResult expected = sift::runBranEvaluation(
        pathsOf(files), params, point.size() == 1 ? char(point[0].unicode()) : '.', 1, token, none);
    QCOMPARE(expected.rows.size(), std::size_t(2)); // the 1-bit picture adds no row
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    QVERIFY(table.isBranTable());
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.columnCount(), 5);
    // Row 0 holds the headers, and the two files fill rows 1 and 2. The columns are the file, then
    // overall, red, green and blue.
    for (int r = 0; r < 2; ++r) {
        const sift::BranRow& row = expected.rows[std::size_t(r)];
        const std::string* cells[] = { &row.file, &row.overall, &row.red, &row.green, &row.blue };
        for (int c = 0; c < 5; ++c)
            QCOMPARE(table.cell(c, r + 1), *cells[c]);
    }
    // The file column holds the bare file name, not the full path given to the window.
    QCOMPARE(table.cell(0, 1), std::string("c1.bmp"));
    QVERIFY(ws.UnitsArePixels);
}

void BatchWindowsTest::albumWritesWhatTheCoreWrites()
{
    const QStringList files { writeBmp(QStringLiteral("k1.bmp"), colourParticles()),
        writeBmp(QStringLiteral("k2.bmp"), colourParticles()) };
    // Separate window and core folders let each written picture and the page be compared byte for
    // byte.
    QDir(m_config->file(QString())).mkpath(QStringLiteral("window"));
    QDir(m_config->file(QString())).mkpath(QStringLiteral("core"));
    FilesAnswer answer(files);
    {
        AlbumWindow form(*m_main, m_main.get());
        QVERIFY(form.chooseFiles());
        // Choosing files makes the first file's folder the current directory. The core run below
        // is given that same path.
        QCOMPARE(QDir::currentPath(), QFileInfo(files[0]).absolutePath());
        QCOMPARE(form.triple(2)->value(), 100); // as the window opens
        QVERIFY(form.triple(3)->E()->isEnabled());
        // Choosing BMP disables the compression edit and leaves the folder edit disabled.
        form.bmpButton()->click();
        QVERIFY(!form.triple(3)->E()->isEnabled()); // the compression factor belongs to JPEG
        QVERIFY(!form.folderEdit()->isEnabled());
        form.viewBox()->setChecked(false);
        form.triple(1)->E()->setText(QStringLiteral("4"));
        form.pageEdit()->setText(m_config->file(QStringLiteral("window/album.html")));
        m_log->clear();
        form.confirm();
        QVERIFY(m_log->entries().isEmpty());
    }
    sift::AlbumParams params;
    params.filter = 4;
    params.format = sift::AlbumFormat::Bmp;
    // The core run gets the same filter, format and screen width as the window, but writes its
    // page into the core folder. Pictures go to an images folder next to the page.
    params.htmlFile = QFile::encodeName(m_config->file(QStringLiteral("core/album.html"))).toStdString();
    params.desktopWidth = QGuiApplication::primaryScreen()->geometry().width();
    sift::StopToken token;
    sift::NullProgress none;
    const sift::AlbumRunResult expected
        = sift::runAlbum(pathsOf(files), params, QDir::currentPath().toStdString(), 1, token, none);
    // At least six pictures are expected, and the window's images folder must hold exactly as many
    // files as the core wrote.
    QVERIFY(expected.pictures >= 6);
    const QStringList written = QDir(m_config->file(QStringLiteral("window/images"))).entryList(QDir::Files);
    QCOMPARE(written.size(), expected.pictures);
    for (const QString& name : written)
        QCOMPARE(readFile(m_config->file(QStringLiteral("window/images/") + name)),
            readFile(m_config->file(QStringLiteral("core/images/") + name)));
    QCOMPARE(readFile(m_config->file(QStringLiteral("window/album.html"))),
        readFile(m_config->file(QStringLiteral("core/album.html"))));
    // The album section keeps the BMP choice and the filter edit's 4.
    QCOMPARE(stored("album", "RBbmp_Checked"), QStringLiteral("True"));
    QCOMPARE(stored("album", "E2_Text"), QStringLiteral("4"));

    // The defaults button: 45, 70, 80, 20, JPEG and a page, both names emptied.
    AlbumWindow form(*m_main, m_main.get());
    QVERIFY(form.bmpButton()->isChecked());
    // After restoreDefaults() JPEG is chosen again, so the compression triple's controls are
    // enabled and the page name is emptied.
    form.restoreDefaults();
    QCOMPARE(form.triple(1)->value(), 70);
    QCOMPARE(form.triple(2)->value(), 80);
    QCOMPARE(form.triple(3)->value(), 20);
    QVERIFY(form.jpegButton()->isChecked());
    QVERIFY(form.triple(3)->UD()->isEnabled());
    QVERIFY(form.pageEdit()->text().isEmpty());
}

void BatchWindowsTest::albumAutoLevelPerPicture()
{
    // The fixed level takes the light paper for one particle on the frame; each picture's own level
    // gives the twelve squares of both.
    const QStringList files { writeBmp(QStringLiteral("dark.bmp"), paperWithSquares(37, 190)),
        writeBmp(QStringLiteral("light.bmp"), paperWithSquares(180, 240)) };
    QDir(m_config->file(QString())).mkpath(QStringLiteral("auto"));
    FilesAnswer answer(files);
    AlbumWindow form(*m_main, m_main.get());
    QVERIFY(form.chooseFiles());
    // The level triple starts enabled. Turning auto contrast off and auto level on disables it.
    QVERIFY(form.triple(0)->isEnabled());
    form.autoContrastBox()->click();
    form.autoLevelBox()->click();
    QVERIFY(!form.triple(0)->isEnabled());
    form.bmpButton()->click();
    form.viewBox()->setChecked(false);
    form.pageEdit()->setText(m_config->file(QStringLiteral("auto/album.html")));
    form.confirm();
    // Twelve squares from each picture give 24 written images.
    QCOMPARE(QDir(m_config->file(QStringLiteral("auto/images"))).entryList(QDir::Files).size(), 24);
    QCOMPARE(m_main->panel(3)->text(), QStringLiteral(" Уровень (Оцу): dark.bmp 43, light.bmp 186"));
}

QTEST_MAIN(BatchWindowsTest)
#include "batch_windows_test.moc"
