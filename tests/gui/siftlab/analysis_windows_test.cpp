// The tool windows of binarization and flour analysis: preview, OK and Cancel against the
// core's own results, the linking of the binarization limits, the settings sections, Esc, and
// the commands that open the windows.

#include "analysis_test_support.h"

#include "binarization_window.h"
#include "flour_analysis_window.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include "analysis/auto_threshold.h"
#include "analysis/flour_analysis.h"
#include "base/count_text.h"
#include "output/particle_table.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableView>

class AnalysisWindowsTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void binarizationLimitsHoldEachOther();
    void binarizationDefaultsAfterCrossedLimits();
    void binarizationPreviewOkAndCancel();
    void binarizationKeyInAnEditPreviewsTheOldText();
    void binarizationCommandReloadsAndConverts();
    void binarizationAutoLevelAndBackgroundWarning();
    void flourRunFillsTheTableAndBothPictures();
    void flourOkReusesTheShownResults();
    void flourCancelRemovesTheResultsAndKeepsTheSettings();
    void flourNothingFoundAndEsc();
    void flourCommandShowsTheResults();
};

void AnalysisWindowsTest::init()
{
    startMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void AnalysisWindowsTest::cleanup()
{
    stopMainWindow();
}

void AnalysisWindowsTest::binarizationLimitsHoldEachOther()
{
    openPicture(testPicture24(64, 48, true), QStringLiteral("colour.bmp"));
    BinarizationWindow form(*m_main, m_main.get());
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
    BinarizationWindow form(*m_main, m_main.get());
    form.TB1()->setValue(10);
    form.TB2()->setValue(20); // the upper limit below the lower default
    form.restoreDefaults();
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
    PictureWindow* source = ws.sourceWindow;
    {
        BinarizationWindow form(*m_main, m_main.get());
        QCOMPARE(form.TB1()->value(), 50);
        QVERIFY(ws.RestoreBuffer && !ws.RestoreBuffer->empty());
        QVERIFY(!ws.Applied);

        form.runPreview();
        QVERIFY(ws.Applied);
        QCOMPARE(source->picture(), binarized(original, 50, 255));
        QCOMPARE(form.lastLower(), 50);
        // Busy state off: the panel is empty, but for the warning when most of the picture is particle.
        const bool mostlyParticle = sift::particleShare(binarized(original, 50, 255), true) > 0.5;
        QCOMPARE(m_main->panel(3)->text(),
            mostlyParticle ? QStringLiteral(" Фон попадает в окно бинаризации: проверьте пороги") : QString());
        QCOMPARE(m_main->progressBar()->value(), 0);

        // A second preview starts again from the picture as opened.
        form.TB1()->setValue(120);
        form.runPreview();
        QCOMPARE(source->picture(), binarized(original, 120, 255));

        form.cancel();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(source->picture(), original);
        QCOMPARE(form.TB1()->value(), 50); // the stored value is back in the control
    }
    QVERIFY(ws.RestoreBuffer->empty()); // whenClosed emptied it
    // Cancel writes nothing: the section is as it was written above.
    QCOMPARE(stored("binarization", "TB1_Position"), QStringLiteral("50"));
    QCOMPARE(stored("binarization", "TB2_Min"), QString());

    {
        // OK right after a preview with the same limits does not run again: a mark put into
        // the result survives.
        BinarizationWindow form(*m_main, m_main.get());
        form.runPreview();
        source->picture().row(0)[0] ^= 0x80;
        const sift::Picture marked = source->picture();
        form.confirm();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(source->picture(), marked);
    }
    {
        // OK after moving a trackbar runs again, from the picture as opened.
        m_main->restorePicture(); // "Восстановить"
        BinarizationWindow form(*m_main, m_main.get());
        form.runPreview();
        form.TB2()->setValue(200);
        form.confirm();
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
    BinarizationWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.E1()->setFocus();
    form.E1()->setText(QStringLiteral("4"));
    QTest::keyClick(form.E1(), Qt::Key_0);
    // The preview ran with "4", before the digit reached the edit.
    QVERIFY(m_main->workspace().Applied);
    QCOMPARE(form.lastLower(), 4);
    QCOMPARE(form.E1()->text(), QStringLiteral("40"));
    QCOMPARE(m_main->workspace().sourceWindow->picture(), binarized(original, 4, 255));
    form.cancel();
    QCOMPARE(m_main->workspace().sourceWindow->picture(), original);
}

void AnalysisWindowsTest::binarizationCommandReloadsAndConverts()
{
    Workspace& ws = m_main->workspace();
    // An 8-bit file comes in at 24 bits (the background detection converts it).
    const sift::Picture grey = testPicture24(48, 32, true).toBit8();
    openPicture(grey, QStringLiteral("grey.bmp"));
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit24);
    whenModalShows<BinarizationWindow>([](BinarizationWindow* form) { form->confirm(); });
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(ws.sourceWindow->picture(), binarized(grey, 35, 255));
    QCOMPARE(m_main->activeDocument(), ws.sourceWindow);

    // Binarized once already: the file is read again (8 bits), converted for the window and,
    // after Cancel, read once more.
    sift::Picture seen;
    whenModalShows<BinarizationWindow>([&](BinarizationWindow* form) {
        seen = ws.sourceWindow->picture();
        form->runPreview();
        form->cancel();
    });
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(seen, grey.toBit24());
    QCOMPARE(ws.sourceWindow->picture(), grey);

    whenModalShows<BinarizationWindow>([&](BinarizationWindow* form) {
        seen = ws.sourceWindow->picture();
        form->TB1()->setValue(100);
        form->confirm();
    });
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(seen, grey.toBit24());
    QCOMPARE(ws.sourceWindow->picture(), binarized(grey, 100, 255));
    QVERIFY(m_log->entries().isEmpty());

    // A picture that was binary when it was loaded is refused.
    openPicture(flourPicture(), QStringLiteral("binary.bmp"));
    m_main->action(QStringLiteral("N1Bit"))->trigger();
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Бинаризация"));
    QCOMPARE(m_log->last(), QStringLiteral("Изображение бинарное!"));
}

void AnalysisWindowsTest::binarizationAutoLevelAndBackgroundWarning()
{
    // Grey paper (40) with a bright square: the default window takes the paper for particle and says so;
    // "Авто" puts the lower limit between paper and square and previews it.
    sift::Picture paper(64, 48, sift::PixelFormat::Bit24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* px = paper.row(y) + 3 * x;
            px[0] = px[1] = px[2] = (x >= 20 && x < 40 && y >= 10 && y < 30) ? 200 : uint8_t(38 + (x * 7 + y) % 5);
        }
    openPicture(paper, QStringLiteral("paper.bmp"));
    Workspace& ws = m_main->workspace();
    QVERIFY(ws.Display.backgroundIsBlack);
    BinarizationWindow form(*m_main, m_main.get());
    form.runPreview();
    QCOMPARE(m_main->panel(3)->text(), QStringLiteral(" Фон попадает в окно бинаризации: проверьте пороги"));

    form.autoMethodBox()->setCurrentIndex(0); // Otsu
    QTest::mouseClick(form.autoButton(), Qt::LeftButton);
    const std::optional<int> level = sift::autoLevel(paper, sift::AutoThresholdMethod::Otsu);
    QVERIFY(level && *level >= 42 && *level < 200);
    QCOMPARE(form.TB1()->value(), *level + 1);
    QCOMPARE(form.TB2()->value(), 255);
    QCOMPARE(form.autoLevelLabel()->text(), QStringLiteral("Уровень: %1").arg(*level));
    QCOMPARE(form.lastLower(), *level + 1);
    QCOMPARE(ws.sourceWindow->picture(), binarized(paper, *level + 1, 255));
    QCOMPARE(m_main->panel(3)->text(), QString());
    form.cancel();
}

void AnalysisWindowsTest::flourRunFillsTheTableAndBothPictures()
{
    const sift::Picture picture = flourPicture();
    openPicture(picture, QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    QVERIFY(ws.Display.backgroundIsBlack);
    ws.UnitsArePixels = false;
    ws.Display.darkFillColour = sift::makeColour(0, 0, 255); // the run draws with the workspace's colours

    sift::NullProgress none;
    sift::FlourParams params;
    params.filter = 5;
    const sift::FlourResult expected = sift::run(params, picture, displayOf(ws), none);
    QCOMPARE(expected.outcome, sift::AnalysisOutcome::Done);
    const sift::ResultsTable expectedTable = sift::particleResultsTable(expected.particles);
    const sift::LabelPositions expectedLabels = sift::labelPositions(expected.particles);

    FlourAnalysisWindow form(*m_main, m_main.get());
    form.filterTriple()->E()->setText(QStringLiteral("5"));
    form.runPreview();
    QCOMPARE(form.filterTriple()->value(), 5);
    QCOMPARE(form.lastFilter(), 5);
    // What the filter dropped stays in the message panel.
    QVERIFY(expected.filtered > 0);
    QCOMPARE(m_main->panel(3)->text(),
        QStringLiteral(" ") + QString::fromUtf8(sift::filteredParticlesMessage(expected.filtered)));

    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    QCOMPARE(table.rowCount(), expectedTable.rowCount());
    QVERIFY(table.rowCount() > 10);
    QVERIFY(table == expectedTable);
    // The 3 x 3 square comes first: chord and width round 2.83 to 3; area 1 + 9; perimeter 9.
    const QStringList first { "1", "3", "3", "10", "9" };
    for (int c = 0; c < 5; ++c)
        QCOMPARE(QString::fromStdString(table.cell(c, 1)), first[c]);
    QCOMPARE(QString::fromStdString(table.cell(4, 0)), QStringLiteral("Периметр"));
    QCOMPARE(ws.resultsWindow->grid()->model()->rowCount(), table.rowCount() - 1);

    QCOMPARE(ws.lengthWindow->picture(), expected.lengthPicture);
    QCOMPARE(ws.numberWindow->picture(), expected.numbersPicture);
    QCOMPARE(ws.numberWindow->picture().format(), sift::PixelFormat::Bit8);
    QCOMPARE(ws.LabelX, expectedLabels.x);
    QCOMPARE(ws.LabelY, expectedLabels.y);
    QCOMPARE(ws.LabelX.front(), 10);
    QVERIFY(ws.Applied);
    QVERIFY(ws.ResultsPresent);
    QVERIFY(ws.UnitsArePixels);
    // Busy state off: everything visible again.
    QVERIFY(ws.resultsWindow->grid()->viewport()->isVisibleTo(ws.resultsWindow));
    QVERIFY(ws.numberWindow->pictureControl()->isVisibleTo(ws.numberWindow));
    QCOMPARE(ws.numberWindow->pictureControl()->size(), QSize(160, 120));
    QVERIFY(form.BtnOK()->isEnabled());
    QVERIFY(m_log->entries().isEmpty());
    QCOMPARE(ws.numberWindow->hint(), QString()); // hints follow when the window closes
    form.confirm();
    QVERIFY(!ws.numberWindow->hint().isEmpty());
}

void AnalysisWindowsTest::flourOkReusesTheShownResults()
{
    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    auto markFirstCell
        = [&ws] { ws.resultsWindow->model().update([](sift::ResultsTable& t) { t.setCell(1, 1, "x"); }); };
    auto firstCell = [&ws] { return QString::fromStdString(ws.resultsWindow->model().table().cell(1, 1)); };
    {
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.runPreview();
        markFirstCell();
        form.confirm(); // same filter: the results on screen stay
        QCOMPARE(firstCell(), QStringLiteral("x"));
    }
    {
        // Only the text of E2 changed (no Enter): OK copies it and runs again.
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.runPreview();
        markFirstCell();
        form.filterTriple()->E()->setText(QStringLiteral("4"));
        form.confirm();
        QCOMPARE(firstCell(), QStringLiteral("3"));
        QCOMPARE(form.lastFilter(), 4);
    }
    {
        // OK without a preview runs with the trackbar; the edit is not copied first.
        FlourAnalysisWindow form(*m_main, m_main.get());
        QCOMPARE(form.filterTriple()->value(), 4); // stored by the previous opening
        markFirstCell();
        form.filterTriple()->E()->setText(QStringLiteral("7"));
        form.confirm();
        QCOMPARE(firstCell(), QStringLiteral("3"));
        QCOMPARE(form.lastFilter(), 4);
    }
}

void AnalysisWindowsTest::flourCancelRemovesTheResultsAndKeepsTheSettings()
{
    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    {
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.filterTriple()->setValue(12);
        form.move(60, 70);
        form.confirm();
    }
    QCOMPARE(stored("flour", "TB2_Position"), QStringLiteral("12"));
    QCOMPARE(FlourAnalysisWindow(*m_main, m_main.get()).pos(), QPoint(60, 70)); // the window keeps its place
    QVERIFY(ws.ResultsPresent);
    {
        // Cancel without a run leaves the results of the earlier opening.
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.cancel();
        QVERIFY(ws.ResultsPresent);
        QVERIFY(!ws.numberWindow->pictureEmpty());
    }
    {
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.filterTriple()->setValue(3);
        form.runPreview();
        QVERIFY(ws.Applied);
        form.cancel();
        QCOMPARE(form.filterTriple()->value(), 12);
    }
    QCOMPARE(stored("flour", "TB2_Position"), QStringLiteral("12"));
    QCOMPARE(stored("flour", "E2_Text"), QStringLiteral("12"));
    QVERIFY(ws.lengthWindow->pictureEmpty());
    QVERIFY(ws.numberWindow->pictureEmpty());
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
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
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.runPreview();
        QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия муки"));
        QCOMPARE(m_log->last(), QStringLiteral("Нет объектов для отображения!"));
        QVERIFY(ws.Applied);
        QVERIFY(ws.numberWindow->pictureEmpty());
        QCOMPARE(ws.resultsWindow->model().table().rowCount(), 2);
        QVERIFY(ws.resultsWindow->model().table().cell(0, 0).empty());
        // Applied, same filter: OK does not ask again.
        m_log->clear();
        form.confirm();
        QVERIFY(m_log->entries().isEmpty());
    }

    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    m_log->clear();
    FlourAnalysisWindow form(*m_main, m_main.get());
    form.runPreview();
    QVERIFY(ws.ResultsPresent);
    // Esc arrives at the first poll point of the next run: nothing of it remains.
    form.filterTriple()->setValue(2);
    {
        EscAtFirstPoll esc(ws.runner(), &form);
        form.runPreview();
    }
    QVERIFY(!ws.Applied);
    QVERIFY(ws.lengthWindow->pictureEmpty());
    QVERIFY(ws.numberWindow->pictureEmpty());
    QVERIFY(ws.resultsWindow->model().table().cell(0, 0).empty());
    QVERIFY(!ws.ResultsPresent);
    QVERIFY(m_log->entries().isEmpty());
    QVERIFY(form.BtnOK()->isEnabled());
    QCOMPARE(m_main->panel(1)->text(), QString());
}

void AnalysisWindowsTest::flourCommandShowsTheResults()
{
    openPicture(flourPicture(), QStringLiteral("flour.bmp"));
    Workspace& ws = m_main->workspace();
    ws.lengthWindow->setPicture(sift::Picture(10, 10, sift::PixelFormat::Bit24));
    ws.lengthWindow->setZoom(50);
    bool wasModal = false;
    whenModalShows<FlourAnalysisWindow>([&](FlourAnalysisWindow* form) {
        wasModal = form->isModal();
        form->confirm();
    });
    m_main->action(QStringLiteral("NGrMuka"))->trigger();
    QVERIFY(wasModal);
    QCOMPARE(m_main->activeDocument(), ws.resultsWindow);
    QVERIFY(ws.resultsWindow->model().table().rowCount() > 10);
    for (PictureWindow* w : { ws.sourceWindow, ws.lengthWindow, ws.numberWindow })
        QCOMPARE(w->zoom(), 100);

    // Cancel: the results of this opening go, the active window stays.
    m_main->bringToFront(ws.sourceWindow);
    whenModalShows<FlourAnalysisWindow>([](FlourAnalysisWindow* form) {
        form->runPreview();
        form->close(); // the window system's close is Cancel
    });
    m_main->action(QStringLiteral("NGrMuka"))->trigger();
    QCOMPARE(m_main->activeDocument(), ws.sourceWindow);
    QVERIFY(ws.numberWindow->pictureEmpty());
    QVERIFY(!ws.ResultsPresent);
}

QTEST_MAIN(AnalysisWindowsTest)
#include "analysis_windows_test.moc"
