// The contour windows (binary and colour): their pictures against the core's, what they leave
// of the results table, OK and Cancel, and the command that converts and reloads the picture.

#include "analysis_test_support.h"

#include "gf_form.h"
#include "grid_form.h"
#include "k1_form.h"
#include "k2_form.h"
#include "number_triple.h"
#include "pic_form.h"
#include "results_table_model.h"

#include "analysis/binary_contours.h"
#include "analysis/colour_contours.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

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

void ContourWindowsTest::binaryContoursLeaveTheTableWithoutResults()
{
    const sift::Picture picture = flourPicture();
    openPicture(picture, QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    {
        TGFForm flour(*m_main, m_main.get());
        flour.BtnOKClick();
    }
    const sift::ResultsTable rows = ws.ResultsWindow->model().table();
    const sift::Picture lengthPicture = ws.LengthWindow->picture();
    QVERIFY(ws.ResultsPresent);
    ws.UnitsArePixels = false; // contours leave the unit flag alone

    sift::NullProgress none;
    sift::BinaryContoursParams params;
    params.filter = 8;
    const sift::ContourResult expected = sift::run(params, picture, displayOf(ws), none);
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);

    bool k1 = false;
    whenModalShows<TK1Form>([&](TK1Form* form) {
        k1 = true;
        form->filterTriple()->E()->setText(QStringLiteral("8"));
        QTest::keyClick(form->filterTriple()->E(), Qt::Key_Return); // Enter previews
        QCOMPARE(form->lastFilter(), 8);
        form->BtnOKClick();
    });
    m_main->action(QStringLiteral("NCont"))->trigger();
    QVERIFY(k1);
    QCOMPARE(ws.NumberWindow->picture(), expected.numbersPicture);
    QCOMPARE(ws.LengthWindow->picture(), lengthPicture);
    QVERIFY(ws.ResultsWindow->model().table() == rows);
    QVERIFY(!ws.ResultsPresent);
    QVERIFY(ws.LabelX.empty());
    QVERIFY(!ws.UnitsArePixels);
    QCOMPARE(m_main->activeDocument(), ws.NumberWindow);
    QCOMPARE(stored("kont1", "E2_Text"), QStringLiteral("8"));

    // The old rows no longer count as results: a double click scrolls nothing.
    for (TPicForm* w : { ws.SourceWindow, ws.LengthWindow, ws.NumberWindow })
        w->setZoom(200);
    QTableView* grid = ws.ResultsWindow->grid();
    m_main->bringToFront(ws.ResultsWindow);
    const QRect cell = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(ws.SourceWindow->scrollBox()->horizontalScrollBar()->value(), 0);
    QCOMPARE(ws.SourceWindow->scrollBox()->verticalScrollBar()->value(), 0);

    {
        // OK right after a preview with the same filter keeps the picture shown.
        TK1Form form(*m_main, m_main.get());
        form.SB1Click();
        ws.NumberWindow->picture().row(0)[0] ^= 1;
        const sift::Picture marked = ws.NumberWindow->picture();
        form.BtnOKClick();
        QCOMPARE(ws.NumberWindow->picture(), marked);
    }

    // Cancel after a preview empties the numbers window only.
    TK1Form form(*m_main, m_main.get());
    form.SB1Click();
    QVERIFY(!ws.NumberWindow->pictureEmpty());
    form.BtnCancelClick();
    QVERIFY(ws.NumberWindow->pictureEmpty());
    QCOMPARE(ws.LengthWindow->picture(), lengthPicture);
    QCOMPARE(form.filterTriple()->value(), 8);
}

void ContourWindowsTest::colourContoursCommandConvertsAndReloads()
{
    const sift::Picture colour = colourParticles();
    openPicture(colour.toBit8(), QStringLiteral("grey.bmp"));
    Workspace& ws = m_main->workspace();
    m_main->N4Click(); // "Восстановить" reads the file again: 8 bits
    QCOMPARE(ws.SourceWindow->picture().format(), sift::PixelFormat::Bit8);

    sift::NullProgress none;
    sift::ColourContoursParams params;
    params.level = 60;
    const sift::ContourResult expected = sift::run(params, colour.toBit8().toBit24(), displayOf(ws), none);

    sift::PixelFormat seen = sift::PixelFormat::Custom;
    whenModalShows<TK2Form>([&](TK2Form* form) {
        seen = ws.SourceWindow->picture().format();
        // The up-down shows 1000 in full, although only three digits can be typed.
        form->filterTriple()->setValue(1000);
        QCOMPARE(form->filterTriple()->E()->text(), QStringLiteral("1000"));
        QCOMPARE(form->filterTriple()->value(), 1000);
        form->filterTriple()->E()->clear();
        QTest::keyClicks(form->filterTriple()->E(), QStringLiteral("1000"));
        QCOMPARE(form->filterTriple()->E()->text(), QStringLiteral("100"));
        form->levelTriple()->setValue(60);
        form->filterTriple()->setValue(20);
        form->BtnOKClick();
    });
    m_main->action(QStringLiteral("NCont"))->trigger();
    QCOMPARE(seen, sift::PixelFormat::Bit24);
    QCOMPARE(ws.SourceWindow->picture().format(), sift::PixelFormat::Bit8); // reloaded
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);
    QCOMPARE(ws.NumberWindow->picture(), expected.numbersPicture);
    QCOMPARE(stored("kont24", "TB1_Position"), QStringLiteral("60"));

    // A level nothing passes: "Контур", the numbers window emptied, Applied set.
    TK2Form form(*m_main, m_main.get());
    ws.SourceWindow->EnsureTrueColour();
    form.levelTriple()->setValue(255);
    form.SB1Click();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Контур"));
    QCOMPARE(m_log->last(), QStringLiteral("Нет объектов для отображения!"));
    QVERIFY(ws.NumberWindow->pictureEmpty());
    QVERIFY(ws.Applied);
    form.SBDefaultClick();
    QCOMPARE(form.levelTriple()->value(), 45);
    QCOMPARE(form.filterTriple()->value(), 20);
}

QTEST_MAIN(ContourWindowsTest)
#include "contour_windows_test.moc"
