// The contour windows (binary and colour): their pictures against the core's, what they leave
// of the results table, OK and Cancel, and the command that converts and reloads the picture.

#include "analysis_test_support.h"

#include "binary_contours_window.h"
#include "colour_contours_window.h"
#include "flour_analysis_window.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/number_triple.h"

#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

// The fixture supplies m_main and m_log, together with helpers for opening pictures, reading
// stored settings and acting on modal forms.
class ContourWindowsTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void binaryContoursLeaveTheTableWithoutResults();
    void colourContoursCommandConvertsAndReloads();
};

void ContourWindowsTest::init()
{
    startMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void ContourWindowsTest::cleanup()
{
    stopMainWindow();
}

// Runs a flour analysis first, so the contour command can be seen to keep the table and length
// picture while dropping the results flag.
void ContourWindowsTest::binaryContoursLeaveTheTableWithoutResults()
{
    const sift::Picture picture = flourPicture();
    openPicture(picture, QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    {
        FlourAnalysisWindow flour(*m_main, m_main.get());
        flour.confirm();
    }
    // Copies taken before contouring, compared afterwards to prove the command left them
    // unchanged.
    const sift::ResultsTable rows = ws.resultsWindow->model().table();
    const sift::Picture lengthPicture = ws.lengthWindow->picture();
    QVERIFY(ws.ResultsPresent);
    // Set to false here so that the later check shows contours neither reset nor set the flag.
    ws.UnitsArePixels = false; // contours leave the unit flag alone

    sift::NullProgress none;
    sift::BinaryContoursParams params;
    params.filter = 8;
    // The expected numbers picture comes straight from the core with the same filter, 8, without
    // progress reporting.
    const sift::ContourResult expected = sift::run(params, picture, displayOf(ws), none);
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);

    // Becomes true only if the form really appeared as a modal window.
    bool k1 = false;
    whenModalShows<BinaryContoursWindow>([&](BinaryContoursWindow* form) {
        k1 = true;
        form->filterTriple()->E()->setText(QStringLiteral("8"));
        // Return in the filter field runs a preview with the typed value, which lastFilter reports
        // as 8.
        QTest::keyClick(form->filterTriple()->E(), Qt::Key_Return); // Enter previews
        QCOMPARE(form->lastFilter(), 8);
        form->confirm();
    });
    m_main->action(QStringLiteral("NCont"))->trigger();
    QVERIFY(k1);
    QCOMPARE(ws.numberWindow->picture(), expected.numbersPicture);
    QCOMPARE(ws.lengthWindow->picture(), lengthPicture);
    QVERIFY(ws.resultsWindow->model().table() == rows);
    QVERIFY(!ws.ResultsPresent);
    QVERIFY(ws.LabelX.empty());
    QVERIFY(!ws.UnitsArePixels);
    QCOMPARE(m_main->activeDocument(), ws.numberWindow);
    // The confirmed filter is kept in the settings as text under kont1/E2_Text.
    QCOMPARE(stored("kont1", "E2_Text"), QStringLiteral("8"));

    // The old rows no longer count as results: a double click scrolls nothing.
    for (PictureWindow* w : { ws.sourceWindow, ws.lengthWindow, ws.numberWindow })
        w->setZoom(200);
    QTableView* grid = ws.resultsWindow->grid();
    m_main->bringToFront(ws.resultsWindow);
    const QRect cell = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(ws.sourceWindow->scrollBox()->horizontalScrollBar()->value(), 0);
    QCOMPARE(ws.sourceWindow->scrollBox()->verticalScrollBar()->value(), 0);

    {
        // OK right after a preview with the same filter keeps the picture shown.
        BinaryContoursWindow form(*m_main, m_main.get());
        form.runPreview();
        // Flips one bit of the shown numbers picture as a marker. If confirm re-ran the analysis,
        // the marker would be lost.
        ws.numberWindow->picture().row(0)[0] ^= 1;
        const sift::Picture marked = ws.numberWindow->picture();
        form.confirm();
        QCOMPARE(ws.numberWindow->picture(), marked);
    }

    // Cancel after a preview empties the numbers window only.
    BinaryContoursWindow form(*m_main, m_main.get());
    form.runPreview();
    QVERIFY(!ws.numberWindow->pictureEmpty());
    form.cancel();
    QVERIFY(ws.numberWindow->pictureEmpty());
    QCOMPARE(ws.lengthWindow->picture(), lengthPicture);
    QCOMPARE(form.filterTriple()->value(), 8);
}

// The colour contour command works on a true-colour copy of an 8-bit picture, then reads the 8-bit
// file back after the form closes.
void ContourWindowsTest::colourContoursCommandConvertsAndReloads()
{
    const sift::Picture colour = colourParticles();
    openPicture(colour.toBit8(), QStringLiteral("grey.bmp"));
    Workspace& ws = m_main->workspace();
    m_main->restorePicture(); // "Восстановить" reads the file again: 8 bits
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit8);

    sift::NullProgress none;
    sift::ColourContoursParams params;
    params.level = 60;
    // Expected result is computed from the 8-bit picture widened to 24 bits, which is what the
    // command shows the form.
    const sift::ContourResult expected = sift::run(params, colour.toBit8().toBit24(), displayOf(ws), none);

    // Custom is a start value the form's callback must overwrite, proving the callback ran.
    sift::PixelFormat seen = sift::PixelFormat::Custom;
    whenModalShows<ColourContoursWindow>([&](ColourContoursWindow* form) {
        seen = ws.sourceWindow->picture().format();
        // The up-down shows 1000 in full, although only three digits can be typed.
        form->filterTriple()->setValue(1000);
        QCOMPARE(form->filterTriple()->E()->text(), QStringLiteral("1000"));
        QCOMPARE(form->filterTriple()->value(), 1000);
        form->filterTriple()->E()->clear();
        QTest::keyClicks(form->filterTriple()->E(), QStringLiteral("1000"));
        QCOMPARE(form->filterTriple()->E()->text(), QStringLiteral("100"));
        form->levelTriple()->setValue(60);
        form->filterTriple()->setValue(20);
        form->confirm();
    });
    m_main->action(QStringLiteral("NCont"))->trigger();
    QCOMPARE(seen, sift::PixelFormat::Bit24);
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit8); // reloaded
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);
    QCOMPARE(ws.numberWindow->picture(), expected.numbersPicture);
    // The confirmed level is stored under kont24/TB1_Position.
    QCOMPARE(stored("kont24", "TB1_Position"), QStringLiteral("60"));

    // A level nothing passes: "Контур", the numbers window emptied, Applied set.
    ColourContoursWindow form(*m_main, m_main.get());
    // The source window was reloaded at 8 bits, so the form used directly needs true colour
    // restored first.
    ws.sourceWindow->ensureTrueColour();
    // At level 255 no object passes, so the preview logs "Контур", empties the numbers window and
    // sets Applied.
    form.levelTriple()->setValue(255);
    form.runPreview();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Контур"));
    QCOMPARE(m_log->last(), QStringLiteral("Нет объектов для отображения!"));
    QVERIFY(ws.numberWindow->pictureEmpty());
    QVERIFY(ws.Applied);
    form.restoreDefaults();
    QCOMPARE(form.levelTriple()->value(), 45);
    QCOMPARE(form.filterTriple()->value(), 20);
}

QTEST_MAIN(ContourWindowsTest)
#include "contour_windows_test.moc"
