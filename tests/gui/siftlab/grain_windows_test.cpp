// The grain and groats analysis windows: their results against the core's, the linked limits, the
// stored settings, OK and Cancel, and the commands that convert and reload the picture.

#include "analysis_test_support.h"

#include "auto_level_row.h"
#include "grain_analysis_window.h"
#include "groats_analysis_window.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include "analysis/grain_analysis.h"
#include "analysis/groats_analysis.h"
#include "output/particle_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Kernels with a light core on a dark ground: 24 bits.
sift::Picture kernelPicture()
{
    sift::Picture p(160, 120, sift::PixelFormat::Bit24);
    p.fillColour(sift::makeColour(10, 10, 10));
    const int centres[][2] = { { 30, 30 }, { 100, 35 }, { 60, 85 }, { 125, 90 } };
    for (const auto& c : centres)
        for (int y = c[1] - 12; y <= c[1] + 12; ++y)
            for (int x = c[0] - 22; x <= c[0] + 22; ++x) {
                // Normalised ellipse with semi-axes 22 (484 = 22²) and 12 (144 = 12²); pixels at e
                // < 0.3 form the bright core of 220, the rest of the ellipse the ring of 110.
                const double e = (x - c[0]) * (x - c[0]) / 484.0 + (y - c[1]) * (y - c[1]) / 144.0;
                if (e > 1.0)
                    continue;
                uint8_t* px = p.row(y) + 3 * x;
                const int v = e < 0.3 ? 220 : 110;
                // The first byte of each pixel gets half the value, so a core pixel is (110, 220,
                // 220).
                px[0] = uint8_t(v / 2);
                px[1] = uint8_t(v);
                px[2] = uint8_t(v);
            }
    return p;
}

// Paper of brightness 100 .. 106 with twelve bright 7 x 7 squares: the default level 45 takes the
// paper for particles.
sift::Picture paperPicture()
{
    sift::Picture p(80, 60, sift::PixelFormat::Bit24);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // Within each 20 × 20 cell, offsets 5 to 11 on both axes make a 7 × 7 square. The 80 ×
            // 60 picture holds 4 × 3 cells, hence twelve squares.
            const bool square = (x % 20) >= 5 && (x % 20) < 12 && (y % 20) >= 5 && (y % 20) < 12;
            uint8_t* px = p.row(y) + 3 * x;
            // (3x + y) mod 7 keeps the paper between 100 and 106, below the squares' 230.
            px[0] = px[1] = px[2] = uint8_t(square ? 230 : 100 + (3 * x + y) % 7);
        }
    return p;
}

} // namespace

class GrainWindowsTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void grainCommandConvertsRunsAndReloads();
    void grainWithoutKernelsShowsNoMessage();
    void groatsMeasuresLightArea();
    void groatsGuardsAndEmptyRuns();
    void autoLevelFromTheHistogram();
};

void GrainWindowsTest::init()
{
    // Each test gets its own started main window and waits until it is exposed before touching the
    // GUI.
    startMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void GrainWindowsTest::cleanup()
{
    stopMainWindow();
}

void GrainWindowsTest::grainCommandConvertsRunsAndReloads()
{
    const sift::Picture grey = kernelPicture().toBit8();
    openPicture(grey, QStringLiteral("grey.bmp"));
    Workspace& ws = m_main->workspace();
    // Reading the file again leaves the source picture 8-bit, which is the state the grain command
    // must convert from and return to.
    m_main->restorePicture(); // read again: 8 bits
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit8);
    // What an earlier analysis left in the numbers window: reduced to 8 bits by the grain run.
    const sift::Picture earlier = kernelPicture();
    // A 24-bit picture left in the numbers window must end up as its 8-bit copy after the grain
    // run.
    ws.numberWindow->setPicture(earlier);

    sift::NullProgress none;
    // The reference runs on the 24-bit copy with threshold 40, minimum 5 and maximum 200, the same
    // values the dialog gets below, because the command converts the picture to 24 bits before the
    // dialog shows.
    const sift::GrainResult expected = sift::run(sift::GrainParams { 40, 5, 200 }, grey.toBit24(), displayOf(ws), none);
    QVERIFY(expected.count >= 4);

    sift::PixelFormat seen = sift::PixelFormat::Custom;
    whenModalShows<GrainAnalysisWindow>([&](GrainAnalysisWindow* form) {
        seen = ws.sourceWindow->picture().format();
        form->thresholdBox()->setValue(40);
        form->minimumBox()->setValue(5);
        QCOMPARE(form->maximumBox()->minimum(), 5); // UD2Change
        form->maximumBox()->setValue(200);
        QCOMPARE(form->minimumBox()->maximum(), 200); // UD3Change
        form->runPreview();
        QVERIFY(ws.Applied);
        const int rows = ws.resultsWindow->model().table().rowCount();
        // Flipping a bit detects a second run. If confirm re-ran, the picture would be rewritten
        // and the flip back would corrupt it, so the comparison with the expected length picture
        // would fail. Without a re-run, the flip back restores it.
        ws.lengthWindow->picture().row(0)[0] ^= 1; // OK with the same values does not run again
        form->confirm();
        QCOMPARE(ws.resultsWindow->model().table().rowCount(), rows);
        ws.lengthWindow->picture().row(0)[0] ^= 1;
    });
    m_main->action(QStringLiteral("NGrGrain"))->trigger();
    QCOMPARE(seen, sift::PixelFormat::Bit24);
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit8); // reloaded
    QCOMPARE(ws.lengthWindow->picture(), expected.lengthPicture);
    QVERIFY(
        ws.resultsWindow->model().table() == sift::particleResultsTable(expected.rows, { .titlesWhenEmpty = true }));
    QCOMPARE(ws.numberWindow->picture(), earlier.toBit8());
    QVERIFY(ws.ResultsPresent);
    QVERIFY(ws.LabelX.empty()); // grain leaves no label positions
    QVERIFY(ws.UnitsArePixels);
    QCOMPARE(m_main->activeDocument(), ws.resultsWindow);
    // OK stores the three values together with the limits each one imposes on the other box.
    QCOMPARE(stored("grain", "UD1_Value"), QStringLiteral("40"));
    QCOMPARE(stored("grain", "UD2_Value"), QStringLiteral("5"));
    QCOMPARE(stored("grain", "UD3_Value"), QStringLiteral("200"));
    QCOMPARE(stored("grain", "UD2_MaxValue"), QStringLiteral("200"));
    QCOMPARE(stored("grain", "UD3_MinValue"), QStringLiteral("5"));

    // The next opening restores the values and their limits; the defaults bring back both.
    GrainAnalysisWindow form(*m_main, m_main.get());
    QCOMPARE(form.minimumBox()->maximum(), 200);
    QCOMPARE(form.maximumBox()->minimum(), 5);
    QCOMPARE(form.previewButton()->objectName(), QStringLiteral("SB1"));
    QCOMPARE(form.SBDefault()->objectName(), QStringLiteral("SB2"));
    // The defaults are threshold 45, minimum 50 and maximum 100000, with the linked limits reset
    // to match.
    form.restoreDefaults();
    QCOMPARE(form.thresholdBox()->value(), 45);
    QCOMPARE(form.minimumBox()->value(), 50);
    QCOMPARE(form.minimumBox()->maximum(), 100000);
    QCOMPARE(form.maximumBox()->value(), 100000);
    QCOMPARE(form.maximumBox()->minimum(), 50);
}

void GrainWindowsTest::grainWithoutKernelsShowsNoMessage()
{
    openPicture(kernelPicture(), QStringLiteral("kernels.bmp"));
    Workspace& ws = m_main->workspace();
    GrainAnalysisWindow form(*m_main, m_main.get());
    m_log->clear();
    // The largest kernel is about π × 22 × 12 ≈ 829 pixels, so a minimum of 1000 leaves no kernel
    // to measure.
    form.minimumBox()->setValue(1000);
    form.runPreview();
    QVERIFY(m_log->entries().isEmpty());
    QVERIFY(ws.Applied);
    QVERIFY(!ws.ResultsPresent);
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    // With no particles the table still holds its title row plus one more, whose first cell is
    // "Длина".
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(QString::fromStdString(table.cell(1, 0)), QStringLiteral("Длина"));
    QVERIFY(!ws.lengthWindow->pictureEmpty());

    // Cancel after a preview empties the pictures and the table and forgets the change.
    form.cancel();
    QVERIFY(ws.lengthWindow->pictureEmpty());
    QVERIFY(ws.resultsWindow->model().table().cell(1, 0).empty());
    // Cancel also reverts the box to 50, the default, since this test's fresh configuration stores
    // nothing for the grain section.
    QCOMPARE(form.minimumBox()->value(), 50);
}

void GrainWindowsTest::groatsMeasuresLightArea()
{
    const sift::Picture picture = kernelPicture();
    openPicture(picture, QStringLiteral("kernels.bmp"));
    Workspace& ws = m_main->workspace();
    sift::NullProgress none;
    // The parameters are level 60, inner level 150 and filter 10, the values the dialog is given
    // below.
    const sift::GroatsResult expected = sift::run(sift::GroatsParams { 60, 150, 10 }, picture, displayOf(ws), none);
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);

    whenModalShows<GroatsAnalysisWindow>([&](GroatsAnalysisWindow* form) {
        QCOMPARE(form->innerTriple()->TB()->minimum(), 45);
        form->levelTriple()->setValue(100); // the inner level's minimum follows: 101
        QCOMPARE(form->innerTriple()->TB()->minimum(), 101);
        QCOMPARE(form->innerTriple()->UD()->minimum(), 101);
        // The inner value was below its new minimum, so it is pushed up to 101.
        QCOMPARE(form->innerTriple()->value(), 101);
        form->levelTriple()->setValue(60);
        QCOMPARE(form->innerTriple()->TB()->minimum(), 61);
        form->innerTriple()->E()->setText(QStringLiteral("150"));
        form->filterTriple()->E()->setText(QStringLiteral("10"));
        QTest::keyClick(form->innerTriple()->E(), Qt::Key_Return); // Enter previews with all three edits
        QCOMPARE(form->lastInner(), 150);
        QCOMPARE(form->lastFilter(), 10);
        form->confirm();
    });
    m_main->action(QStringLiteral("NNedodir"))->trigger();
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    QVERIFY(table == sift::particleResultsTable(expected.rows, { .lightColumn = true, .titlesWhenEmpty = true }));
    QCOMPARE(QString::fromStdString(table.cell(5, 0)), QStringLiteral("Площадь (светл.)"));
    QCOMPARE(ws.lengthWindow->picture(), expected.lengthPicture);
    QCOMPARE(ws.numberWindow->picture(), expected.numbersPicture);
    // The numbers picture comes out 8-bit while the length picture stays 24-bit.
    QCOMPARE(ws.numberWindow->picture().format(), sift::PixelFormat::Bit8);
    QCOMPARE(ws.lengthWindow->picture().format(), sift::PixelFormat::Bit24);
    QVERIFY(ws.LabelX == expected.labelX);
    QVERIFY(ws.ResultsPresent);
    // The groats dialog stores under "croup", with the filter kept as the text of its edit.
    QCOMPARE(stored("croup", "TB1_Position"), QStringLiteral("60"));
    QCOMPARE(stored("croup", "TB3_Position"), QStringLiteral("150"));
    QCOMPARE(stored("croup", "E2_Text"), QStringLiteral("10"));

    GroatsAnalysisWindow form(*m_main, m_main.get());
    QCOMPARE(form.innerTriple()->TB()->minimum(), 61); // restored with the recognition level
    form.restoreDefaults();
    QCOMPARE(form.levelTriple()->value(), 45);
    QCOMPARE(form.innerTriple()->TB()->minimum(), 46);
    QCOMPARE(form.innerTriple()->value(), 70);
    QCOMPARE(form.filterTriple()->value(), 20);
}

void GrainWindowsTest::groatsGuardsAndEmptyRuns()
{
    Workspace& ws = m_main->workspace();
    // A 1-bit picture is refused by both commands before any dialog opens, each with its own
    // caption.
    openPicture(sift::Picture(40, 30, sift::PixelFormat::Bit1), QStringLiteral("binary.bmp"));
    m_main->action(QStringLiteral("NNedodir"))->trigger();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия крупы"));
    QCOMPARE(m_log->last(), QStringLiteral("Изображение должно быть цветное."));
    m_main->action(QStringLiteral("NGrGrain"))->trigger();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия зерна"));

    // A dark pixel whose trace circles a loop of light pixels: the run ends and measures it.
    const char* art[] = { "...L.....", "...L.L...", "...L..L..", "..L.L.L..", "...Ld.L.." };
    sift::Picture loop(20, 14, sift::PixelFormat::Bit24);
    loop.fillColour(sift::makeColour(0, 0, 0));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; art[r][c]; ++c)
            if (art[r][c] != '.')
                loop.row(4 + r)[3 * (4 + c)] = loop.row(4 + r)[3 * (4 + c) + 1] = loop.row(4 + r)[3 * (4 + c) + 2]
                    = art[r][c] == 'L' ? 200 : 60;
    openPicture(loop, QStringLiteral("loop.bmp"));
    ws.Display.backgroundIsBlack = true;
    GroatsAnalysisWindow form(*m_main, m_main.get());
    // Filter 0 keeps this single small object from being discarded.
    form.filterTriple()->setValue(0);
    form.runPreview();
    QVERIFY(ws.Applied);
    // Row count 2 is the title row plus the one measured object, numbered 1.
    QCOMPARE(ws.resultsWindow->model().table().rowCount(), 2);
    QCOMPARE(QString::fromStdString(ws.resultsWindow->model().table().cell(0, 1)), QStringLiteral("1"));

    // Nothing measured: "Контур", both pictures emptied, Applied set.
    form.levelTriple()->setValue(250);
    form.runPreview();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Контур"));
    QCOMPARE(m_log->last(), QStringLiteral("Нет объектов для отображения!"));
    QVERIFY(ws.lengthWindow->pictureEmpty());
    QVERIFY(ws.numberWindow->pictureEmpty());
    QVERIFY(ws.Applied);
    QVERIFY(!ws.ResultsPresent);
}

void GrainWindowsTest::autoLevelFromTheHistogram()
{
    const sift::Picture paper = paperPicture();
    openPicture(paper, QStringLiteral("paper.bmp"));
    Workspace& ws = m_main->workspace();
    // The paper and squares picture is expected to be taken as a black background.
    QVERIFY(displayOf(ws).backgroundIsBlack);
    const sift::AutoThresholdMethod methods[]
        = { sift::AutoThresholdMethod::Otsu, sift::AutoThresholdMethod::Triangle, sift::AutoThresholdMethod::Valley };
    for (int i = 0; i < 3; ++i) {
        // The core's own level for each method is the reference both dialogs must reproduce; the
        // loop index is also the method box's index.
        const std::optional<int> t = sift::autoLevel(paper, methods[i]);
        QVERIFY(t);
        GrainAnalysisWindow grain(*m_main, m_main.get());
        grain.autoLevelRow()->methodBox()->setCurrentIndex(i);
        QTest::mouseClick(grain.autoLevelRow()->button(), Qt::LeftButton);
        QCOMPARE(grain.thresholdBox()->value(), *t);
        QCOMPARE(grain.autoLevelRow()->levelLabel()->text(), QStringLiteral("Уровень: %1, порог %1").arg(*t));
        // Only a level from 106 up to just below 230 separates the paper from the squares. With
        // minimum 1 each 49-pixel square counts, giving 12 rows after the title.
        if (*t >= 106 && *t < 230) {
            // The level between paper and squares finds the twelve squares.
            grain.minimumBox()->setValue(1);
            grain.runPreview();
            QCOMPARE(ws.resultsWindow->model().table().rowCount(), 1 + 12);
        }
        grain.cancel();

        GroatsAnalysisWindow groats(*m_main, m_main.get());
        groats.autoLevelRow()->methodBox()->setCurrentIndex(i);
        QTest::mouseClick(groats.autoLevelRow()->button(), Qt::LeftButton);
        QCOMPARE(groats.levelTriple()->value(), *t);
        // As in the groats test, raising the recognition level raises the inner level's minimum,
        // so the inner value must end above it.
        QVERIFY(groats.innerTriple()->value() > *t); // the inner level follows it up
        groats.cancel();
    }
    // Otsu's split of this paper lies between paper and squares.
    const std::optional<int> otsu = sift::autoLevel(paper, sift::AutoThresholdMethod::Otsu);
    QVERIFY(*otsu >= 106 && *otsu < 230);

    // A picture of one brightness has no level: the value stays, the label says so.
    sift::Picture flat(40, 30, sift::PixelFormat::Bit24);
    // A single brightness gives no split for any method, so the threshold set just before must
    // survive the click.
    flat.fillColour(sift::makeColour(90, 90, 90));
    openPicture(flat, QStringLiteral("flat.bmp"));
    GrainAnalysisWindow grain(*m_main, m_main.get());
    grain.thresholdBox()->setValue(60);
    QTest::mouseClick(grain.autoLevelRow()->button(), Qt::LeftButton);
    QCOMPARE(grain.thresholdBox()->value(), 60);
    QCOMPARE(grain.autoLevelRow()->levelLabel()->text(), QStringLiteral("Уровень: не найден"));
    grain.cancel();
}

QTEST_MAIN(GrainWindowsTest)
#include "grain_windows_test.moc"
