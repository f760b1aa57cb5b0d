// The tool windows of the particle analysis of one picture: binarization, flour analysis and the
// two contour windows. Preview, OK and Cancel against the core's own results, the linking of the
// binarization limits, the settings sections, Esc, and the commands that open the windows.

#include "gui_test_support.h"

#include "form1bit.h"
#include "form_storage.h"
#include "gf_form.h"
#include "grid_form.h"
#include "k1_form.h"
#include "k2_form.h"
#include "number_triple.h"
#include "pic_form.h"
#include "picture_view.h"
#include "results_table_model.h"
#include "up_down.h"

#include "analysis/binarization.h"
#include "analysis/flour_analysis.h"
#include "analysis/kontur1bit.h"
#include "analysis/kontur24bit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

namespace {

void setBit(sift::Picture& p, int x, int y)
{
    p.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

/// A 1-bit flour picture on a black background: a 3 x 3 square first in raster order, then
/// rectangles, a ring, a short line and lone pixels, all clear of the frame.
sift::Picture flourPicture()
{
    sift::Picture p(160, 120, sift::PixelFormat::Bit1);
    for (int y = 10; y < 13; ++y)
        for (int x = 10; x < 13; ++x)
            setBit(p, x, y);
    for (int i = 0; i < 12; ++i) {
        const int x0 = 20 + (i % 4) * 30;
        const int y0 = 25 + (i / 4) * 25;
        for (int y = y0; y < y0 + 4 + i % 5; ++y)
            for (int x = x0; x < x0 + 3 + (i * 7) % 11; ++x)
                setBit(p, x, y);
    }
    for (int y = 98; y < 110; ++y) // a ring with a hole
        for (int x = 120; x < 132; ++x)
            if (y < 101 || y > 106 || x < 123 || x > 128)
                setBit(p, x, y);
    for (int x = 60; x < 63; ++x) // a three-pixel line
        setBit(p, x, 105);
    setBit(p, 90, 100);
    setBit(p, 100, 14);
    return p;
}

/// A 24-bit picture on a black background: coloured rectangles, one of them with a hole.
sift::Picture colourParticles()
{
    sift::Picture p(96, 64, sift::PixelFormat::Bit24);
    p.fillColour(sift::makeColour(12, 8, 10));
    auto rect = [&p](int x0, int y0, int w, int h, sift::Colour c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* px = p.row(y) + 3 * x;
                px[0] = sift::colourBlue(c);
                px[1] = sift::colourGreen(c);
                px[2] = sift::colourRed(c);
            }
    };
    rect(8, 8, 12, 9, sift::makeColour(200, 180, 40));
    rect(30, 10, 20, 14, sift::makeColour(90, 200, 220));
    rect(36, 14, 6, 5, sift::makeColour(12, 8, 10)); // the hole
    rect(60, 30, 7, 18, sift::makeColour(250, 250, 250));
    rect(15, 40, 25, 10, sift::makeColour(160, 90, 120));
    return p;
}

sift::DisplayOptions displayOf(const Workspace& ws)
{
    sift::DisplayOptions d;
    d.darkFillColour = ws.DarkFillColour;
    d.lightFillColour = ws.LightFillColour;
    d.lineColour = ws.LineColour;
    d.textColour = ws.TextColour;
    d.transparentText = ws.TransparentText;
    d.backgroundIsBlack = ws.BackgroundIsBlack;
    return d;
}

QString stored(const char* section, const char* key)
{
    const auto v = FormStorage::settingsStore().readValue(section, key);
    return v ? QString::fromStdString(*v) : QString();
}

sift::Picture binarized(const sift::Picture& picture, int lower, int upper)
{
    sift::NullProgress none;
    sift::BinarizationParams params;
    params.lower = lower;
    params.upper = upper;
    return sift::run(params, picture, none).picture;
}

} // namespace

class AnalysisWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void binarizationLimitsHoldEachOther();
    void binarizationDefaultsAfterCrossedLimits();
    void binarizationPreviewOkAndCancel();
    void binarizationKeyInAnEditPreviewsTheOldText();
    void binarizationCommandReloadsAndConverts();

    void flourRunFillsTheTableAndBothPictures();
    void flourOkReusesTheShownResults();
    void flourCancelRemovesTheResultsAndKeepsTheSettings();
    void flourNothingFoundAndEsc();
    void flourCommandShowsTheResults();

    void binaryContoursLeaveTheTableWithoutResults();
    void colourContoursCommandConvertsAndReloads();

private:
    /// Writes the picture as a BMP file and opens it as "Открыть..." does.
    void openPicture(const sift::Picture& picture, const QString& name);

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<TMainForm> m_main;
};

void AnalysisWindowsTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void AnalysisWindowsTest::cleanup()
{
    m_main.reset();
    m_log.reset();
    m_config.reset();
}

void AnalysisWindowsTest::openPicture(const sift::Picture& picture, const QString& name)
{
    const QString path = m_config->file(name);
    writeFile(path, sift::encodeBmp(picture));
    QVERIFY(m_main->openPictureFile(path));
}

void AnalysisWindowsTest::binarizationLimitsHoldEachOther()
{
    openPicture(testPicture24(64, 48, true), QStringLiteral("colour.bmp"));
    TForm1Bit form(*m_main, m_main.get());
    QCOMPARE(form.TB1()->value(), 35);
    QCOMPARE(form.TB2()->value(), 255);
    QCOMPARE(form.UD2()->minimum(), 35);
    QCOMPARE(form.TB2()->minimum(), 0); // until TB1 first moves

    form.TB1()->setValue(100);
    QCOMPARE(form.UD1()->position(), 100);
    QCOMPARE(form.E1()->text(), QStringLiteral("100"));
    QCOMPARE(form.TB2()->minimum(), 100);
    QCOMPARE(form.UD2()->minimum(), 100);
    form.TB2()->setValue(50); // below the lower limit: held at it
    QCOMPARE(form.TB2()->value(), 100);

    form.TB2()->setValue(150);
    QCOMPARE(form.E2()->text(), QStringLiteral("150"));
    QCOMPARE(form.TB1()->maximum(), 150);
    QCOMPARE(form.UD1()->maximum(), 150);
    form.TB1()->setValue(200);
    QCOMPARE(form.TB1()->value(), 150);

    // The up-downs drive their trackbars, which drive the other pair's range.
    form.UD2()->stepBy(1);
    QCOMPARE(form.TB2()->value(), 151);
    QCOMPARE(form.TB1()->maximum(), 151);
    form.UD1()->stepBy(-3);
    QCOMPARE(form.TB1()->value(), 147);
    QCOMPARE(form.TB2()->minimum(), 147);
    QVERIFY(!m_main->workspace().UpDownDriving);
    QVERIFY(!m_main->workspace().TrackBarDriving);
}

void AnalysisWindowsTest::binarizationDefaultsAfterCrossedLimits()
{
    openPicture(testPicture24(64, 48, true), QStringLiteral("colour.bmp"));
    TForm1Bit form(*m_main, m_main.get());
    form.TB1()->setValue(10);
    form.TB2()->setValue(20); // the upper limit below the lower default
    form.SBDefaultClick();
    QCOMPARE(form.TB1()->value(), 35);
    QCOMPARE(form.TB2()->value(), 255);
    QCOMPARE(form.TB1()->maximum(), 255);
    QCOMPARE(form.UD1()->maximum(), 255);
    QCOMPARE(form.TB2()->minimum(), 35);
    QCOMPARE(form.UD2()->minimum(), 35);
    QCOMPARE(form.E1()->text(), QStringLiteral("35"));
}

void AnalysisWindowsTest::binarizationPreviewOkAndCancel()
{
    const sift::Picture original = testPicture24(64, 48, true);
    openPicture(original, QStringLiteral("colour.bmp"));
    m_config->writeIni(m_config->readIni().toUtf8() + "[binarization]\nTB1_Position=50\nE1_Text=50\n");
    Workspace& ws = m_main->workspace();
    TPicForm* source = ws.SourceWindow;
    {
        TForm1Bit form(*m_main, m_main.get());
        QCOMPARE(form.TB1()->value(), 50);
        QVERIFY(ws.RestoreBuffer && !ws.RestoreBuffer->empty());
        QVERIFY(!ws.Applied);

        form.SB1Click();
        QVERIFY(ws.Applied);
        QCOMPARE(source->picture(), binarized(original, 50, 255));
        QCOMPARE(form.lastLower(), 50);
        QCOMPARE(m_main->panel(3)->text(), QString()); // busy state off
        QCOMPARE(m_main->progressBar()->value(), 0);

        // A second preview starts again from the picture as opened.
        form.TB1()->setValue(120);
        form.SB1Click();
        QCOMPARE(source->picture(), binarized(original, 120, 255));

        form.BtnCancelClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(source->picture(), original);
        QCOMPARE(form.TB1()->value(), 50); // the stored value is back in the control
    }
    QVERIFY(ws.RestoreBuffer->empty()); // FormClose emptied it
    QCOMPARE(stored("binarization", "TB1_Position"), QStringLiteral("50"));
    QCOMPARE(stored("binarization", "TB2_Min"), QStringLiteral("50"));

    {
        // OK right after a preview with the same limits does not run again: a mark put into
        // the result survives.
        TForm1Bit form(*m_main, m_main.get());
        form.SB1Click();
        source->picture().row(0)[0] ^= 0x80;
        const sift::Picture marked = source->picture();
        form.BtnOKClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(source->picture(), marked);
    }
    {
        // OK after moving a trackbar runs again, from the picture as opened.
        m_main->N4Click(); // "Восстановить"
        TForm1Bit form(*m_main, m_main.get());
        form.SB1Click();
        form.TB2()->setValue(200);
        form.BtnOKClick();
        QCOMPARE(source->picture(), binarized(original, 50, 200));
        QCOMPARE(source->picture().format(), sift::PixelFormat::Bit1);
    }
    QCOMPARE(stored("binarization", "TB2_Position"), QStringLiteral("200"));
    QCOMPARE(stored("binarization", "TB1_Max"), QStringLiteral("200"));
}

void AnalysisWindowsTest::binarizationKeyInAnEditPreviewsTheOldText()
{
    const sift::Picture original = testPicture24(64, 48, true);
    openPicture(original, QStringLiteral("colour.bmp"));
    TForm1Bit form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.E1()->setFocus();
    form.E1()->setText(QStringLiteral("4"));
    QTest::keyClick(form.E1(), Qt::Key_0);
    // The preview ran with "4", before the digit reached the edit.
    QVERIFY(m_main->workspace().Applied);
    QCOMPARE(form.lastLower(), 4);
    QCOMPARE(form.E1()->text(), QStringLiteral("40"));
    QCOMPARE(m_main->workspace().SourceWindow->picture(), binarized(original, 4, 255));
    form.BtnCancelClick();
    QCOMPARE(m_main->workspace().SourceWindow->picture(), original);
}

void AnalysisWindowsTest::binarizationCommandReloadsAndConverts()
{
    Workspace& ws = m_main->workspace();
    // An 8-bit file comes in at 24 bits (the background detection converts it).
    const sift::Picture grey = testPicture24(48, 32, true).toBit8();
    openPicture(grey, QStringLiteral("grey.bmp"));
    QCOMPARE(ws.SourceWindow->picture().format(), sift::PixelFormat::Bit24);
    whenModalShows<TForm1Bit>([](TForm1Bit* form) { form->BtnOKClick(); });
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(ws.SourceWindow->picture(), binarized(grey, 35, 255));
    QCOMPARE(m_main->activeDocument(), ws.SourceWindow);

    // Binarized once already: the file is read again (8 bits), converted for the window and,
    // after Cancel, read once more.
    sift::Picture seen;
    whenModalShows<TForm1Bit>([&](TForm1Bit* form) {
        seen = ws.SourceWindow->picture();
        form->SB1Click();
        form->BtnCancelClick();
    });
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(seen, grey.toBit24());
    QCOMPARE(ws.SourceWindow->picture(), grey);

    whenModalShows<TForm1Bit>([&](TForm1Bit* form) {
        seen = ws.SourceWindow->picture();
        form->TB1()->setValue(100);
        form->BtnOKClick();
    });
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(seen, grey.toBit24());
    QCOMPARE(ws.SourceWindow->picture(), binarized(grey, 100, 255));
    QVERIFY(m_log->entries().isEmpty());

    // A picture that was binary when it was loaded is refused.
    openPicture(flourPicture(), QStringLiteral("binary.bmp"));
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Бинаризация"));
    QCOMPARE(m_log->last(), QStringLiteral("Изображение бинарное!"));
}

void AnalysisWindowsTest::flourRunFillsTheTableAndBothPictures()
{
    const sift::Picture picture = flourPicture();
    openPicture(picture, QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    QVERIFY(ws.BackgroundIsBlack);
    ws.UnitsArePixels = false;
    ws.DarkFillColour = sift::makeColour(0, 0, 255); // the run draws with the workspace's colours

    sift::NullProgress none;
    sift::FlourParams params;
    params.filter = 5;
    const sift::FlourResult expected = sift::run(params, picture, displayOf(ws), none);
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);

    TGFForm form(*m_main, m_main.get());
    form.filterTriple()->E()->setText(QStringLiteral("5"));
    form.SB2Click();
    QCOMPARE(form.filterTriple()->value(), 5);
    QCOMPARE(form.lastFilter(), 5);

    const sift::ResultsTable& table = ws.ResultsWindow->model().table();
    QCOMPARE(table.rowCount(), expected.table.rowCount());
    QVERIFY(table.rowCount() > 10);
    QVERIFY(table == expected.table);
    // The 3 x 3 square comes first: chord and width round 2.83 to 3; area 1 + 9; perimeter 9.
    const QStringList first { "1", "3", "3", "10", "9" };
    for (int c = 0; c < 5; ++c)
        QCOMPARE(QString::fromStdString(table.cell(c, 1)), first[c]);
    QCOMPARE(QString::fromStdString(table.cell(4, 0)), QStringLiteral("Периметр"));
    QCOMPARE(ws.ResultsWindow->grid()->model()->rowCount(), table.rowCount() - 1);

    QCOMPARE(ws.LengthWindow->picture(), expected.lengthPicture);
    QCOMPARE(ws.NumberWindow->picture(), expected.numbersPicture);
    QCOMPARE(ws.NumberWindow->picture().format(), sift::PixelFormat::Bit8);
    QCOMPARE(ws.LabelX, expected.labelX);
    QCOMPARE(ws.LabelY, expected.labelY);
    QCOMPARE(ws.LabelX.front(), 10);
    QVERIFY(ws.Applied);
    QVERIFY(ws.ResultsPresent);
    QVERIFY(ws.UnitsArePixels);
    // Busy state off: everything visible again.
    QVERIFY(ws.ResultsWindow->grid()->viewport()->isVisibleTo(ws.ResultsWindow));
    QVERIFY(ws.NumberWindow->pictureControl()->isVisibleTo(ws.NumberWindow));
    QCOMPARE(ws.NumberWindow->pictureControl()->size(), QSize(160, 120));
    QVERIFY(form.BtnOK()->isEnabled());
    QVERIFY(m_log->entries().isEmpty());
    QCOMPARE(ws.NumberWindow->hint(), QString()); // hints follow when the window closes
    form.BtnOKClick();
    QVERIFY(!ws.NumberWindow->hint().isEmpty());
}

void AnalysisWindowsTest::flourOkReusesTheShownResults()
{
    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    auto markFirstCell
        = [&ws] { ws.ResultsWindow->model().update([](sift::ResultsTable& t) { t.setCell(1, 1, "x"); }); };
    auto firstCell = [&ws] { return QString::fromStdString(ws.ResultsWindow->model().table().cell(1, 1)); };
    {
        TGFForm form(*m_main, m_main.get());
        form.SB2Click();
        markFirstCell();
        form.BtnOKClick(); // same filter: the results on screen stay
        QCOMPARE(firstCell(), QStringLiteral("x"));
    }
    {
        // Only the text of E2 changed (no Enter): OK copies it and runs again.
        TGFForm form(*m_main, m_main.get());
        form.SB2Click();
        markFirstCell();
        form.filterTriple()->E()->setText(QStringLiteral("4"));
        form.BtnOKClick();
        QCOMPARE(firstCell(), QStringLiteral("3"));
        QCOMPARE(form.lastFilter(), 4);
    }
    {
        // OK without a preview runs with the trackbar; the edit is not copied first.
        TGFForm form(*m_main, m_main.get());
        QCOMPARE(form.filterTriple()->value(), 4); // stored by the previous opening
        markFirstCell();
        form.filterTriple()->E()->setText(QStringLiteral("7"));
        form.BtnOKClick();
        QCOMPARE(firstCell(), QStringLiteral("3"));
        QCOMPARE(form.lastFilter(), 4);
    }
}

void AnalysisWindowsTest::flourCancelRemovesTheResultsAndKeepsTheSettings()
{
    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    {
        TGFForm form(*m_main, m_main.get());
        form.filterTriple()->setValue(12);
        form.move(60, 70);
        form.BtnOKClick();
    }
    QCOMPARE(stored("flour", "TB2_Position"), QStringLiteral("12"));
    QCOMPARE(TGFForm(*m_main, m_main.get()).pos(), QPoint(60, 70)); // the window keeps its place
    QVERIFY(ws.ResultsPresent);
    {
        // Cancel without a run leaves the results of the earlier opening.
        TGFForm form(*m_main, m_main.get());
        form.BtnCancelClick();
        QVERIFY(ws.ResultsPresent);
        QVERIFY(!ws.NumberWindow->pictureEmpty());
    }
    {
        TGFForm form(*m_main, m_main.get());
        form.filterTriple()->setValue(3);
        form.SB2Click();
        QVERIFY(ws.Applied);
        form.BtnCancelClick();
        QCOMPARE(form.filterTriple()->value(), 12);
    }
    QCOMPARE(stored("flour", "TB2_Position"), QStringLiteral("12"));
    QCOMPARE(stored("flour", "E2_Text"), QStringLiteral("12"));
    QVERIFY(ws.LengthWindow->pictureEmpty());
    QVERIFY(ws.NumberWindow->pictureEmpty());
    const sift::ResultsTable& table = ws.ResultsWindow->model().table();
    QCOMPARE(table.rowCount(), 2);
    QVERIFY(table.cell(0, 0).empty());
    QVERIFY(ws.LabelX.empty());
    QVERIFY(!ws.ResultsPresent);
}

void AnalysisWindowsTest::flourNothingFoundAndEsc()
{
    Workspace& ws = m_main->workspace();
    // Only lone pixels, which filter 10 drops.
    sift::Picture sparse(64, 48, sift::PixelFormat::Bit1);
    setBit(sparse, 20, 20);
    setBit(sparse, 30, 30);
    openPicture(sparse, QStringLiteral("sparse.bmp"));
    {
        TGFForm form(*m_main, m_main.get());
        form.SB2Click();
        QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия муки"));
        QCOMPARE(m_log->last(), QStringLiteral("Нет объектов для отображения!"));
        QVERIFY(ws.Applied);
        QVERIFY(ws.NumberWindow->pictureEmpty());
        QCOMPARE(ws.ResultsWindow->model().table().rowCount(), 2);
        QVERIFY(ws.ResultsWindow->model().table().cell(0, 0).empty());
        // Applied, same filter: OK does not ask again.
        m_log->clear();
        form.BtnOKClick();
        QVERIFY(m_log->entries().isEmpty());
    }

    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    m_log->clear();
    TGFForm form(*m_main, m_main.get());
    form.SB2Click();
    QVERIFY(ws.ResultsPresent);
    // Esc arrives at the first poll point of the next run: nothing of it remains.
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    form.filterTriple()->setValue(2);
    form.SB2Click();
    QVERIFY(!ws.Applied);
    QVERIFY(ws.LengthWindow->pictureEmpty());
    QVERIFY(ws.NumberWindow->pictureEmpty());
    QVERIFY(ws.ResultsWindow->model().table().cell(0, 0).empty());
    QVERIFY(!ws.ResultsPresent);
    QVERIFY(m_log->entries().isEmpty());
    QVERIFY(form.BtnOK()->isEnabled());
    QCOMPARE(m_main->panel(1)->text(), QString());
}

void AnalysisWindowsTest::flourCommandShowsTheResults()
{
    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    ws.LengthWindow->setPicture(sift::Picture(10, 10, sift::PixelFormat::Bit24));
    ws.LengthWindow->setZoom(50);
    bool wasModal = false;
    whenModalShows<TGFForm>([&](TGFForm* form) {
        wasModal = form->isModal();
        form->BtnOKClick();
    });
    m_main->action(QStringLiteral("NGrMuka"))->trigger();
    QVERIFY(wasModal);
    QCOMPARE(m_main->activeDocument(), ws.ResultsWindow);
    QVERIFY(ws.ResultsWindow->model().table().rowCount() > 10);
    for (TPicForm* w : { ws.SourceWindow, ws.LengthWindow, ws.NumberWindow })
        QCOMPARE(w->zoom(), 100);

    // Cancel: the results of this opening go, the active window stays.
    m_main->bringToFront(ws.SourceWindow);
    whenModalShows<TGFForm>([](TGFForm* form) {
        form->SB2Click();
        form->close(); // the window system's close is Cancel
    });
    m_main->action(QStringLiteral("NGrMuka"))->trigger();
    QCOMPARE(m_main->activeDocument(), ws.SourceWindow);
    QVERIFY(ws.NumberWindow->pictureEmpty());
    QVERIFY(!ws.ResultsPresent);
}

void AnalysisWindowsTest::binaryContoursLeaveTheTableWithoutResults()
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
    sift::Kontur1BitParams params;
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

void AnalysisWindowsTest::colourContoursCommandConvertsAndReloads()
{
    const sift::Picture colour = colourParticles();
    openPicture(colour.toBit8(), QStringLiteral("grey.bmp"));
    Workspace& ws = m_main->workspace();
    m_main->N4Click(); // "Восстановить" reads the file again: 8 bits
    QCOMPARE(ws.SourceWindow->picture().format(), sift::PixelFormat::Bit8);

    sift::NullProgress none;
    sift::Kontur24BitParams params;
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

QTEST_MAIN(AnalysisWindowsTest)
#include "analysis_windows_test.moc"
