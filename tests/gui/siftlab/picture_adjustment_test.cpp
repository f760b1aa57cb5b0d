// The image window's colour commands (invert, autocontrast, equalization, the hidden background
// levelling) and the filter window: results against the core's, the background choice, the
// remembered levels per filter type, preview / Ctrl+Z / OK / Cancel with the restore buffer, Esc.

#include "analysis_test_support.h"

#include "adjustment_window.h"
#include "bran_window.h"
#include "filter_window.h"
#include "groats_analysis_window.h"
#include "picture_view.h"
#include "picture_window.h"

#include "imaging/colour_commands.h"
#include "imaging/linear_filter.h"
#include "imaging/median_filter.h"
#include "widgets/whole_title.h"

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QTreeView>

#include <random>

namespace {

// Builds a 24-bit picture whose bytes are pseudo-random values from 40 to 190, giving the filters
// and colour commands noise to work on; the fixed seed 17 makes the picture identical on each run,
// so a test can recompute the expected result with the core from the same pixels.
sift::Picture noisyPicture(int w, int h)
{
    sift::Picture p(w, h, sift::PixelFormat::Bit24);
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> value(40, 190);
    // Each row is filled as 3 * w bytes, one per channel of each pixel; for w = 50 that is 150
    // bytes per row.
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i)
            p.row(y)[i] = uint8_t(value(rng));
    return p;
}

// Runs f on its own parameter and returns it, so one expression yields the expected picture from a
// core command while the caller keeps its variable as the state before the command.
template <class F> sift::Picture applied(sift::Picture p, F f)
{
    f(p);
    return p;
}

// Expected picture for the median filter at a given level, computed by the core with
// sift::NullProgress as the progress argument, to compare with what the filter window leaves in
// the source window.
sift::Picture medianOf(sift::Picture p, int level)
{
    sift::NullProgress none;
    sift::medianFilter(p, level, none);
    return p;
}

// Expected picture for the linear filter; the slider value of the filter window is passed here as
// the number of passes, e.g. 3 in the preview test.
sift::Picture linearOf(sift::Picture p, int passes)
{
    sift::NullProgress none;
    sift::linearFilter(p, passes, none);
    return p;
}

} // namespace

// Each test slot gets a fresh main window through init and cleanup; message boxes are read through
// m_log and stored settings through stored, both from MainWindowFixture.
class PictureAdjustmentTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void invertTwiceGivesBackPictureAndBackground();
    void invertColourFlipsTheHintBackground();
    void autocontrastAndEqualizationRefuseOneBit();
    void autocontrastEqualizationAndLevellingMatchTheCore();
    void filterRemembersTheLevelOfEachType();
    void filterPreviewOnceUndoAndPreviewAgain();
    void filterOkKeepsCancelRestores();
    void filterTwoLevelPictureOffersOnlyTheMedian();
    void filterEscStopsAndRestores();
    void filterCommandOpensTheWindow();
    void narrowToolWindowsShowTheirWholeTitles();
    void fileDialogShowsItsColumnsWhole();
};

void PictureAdjustmentTest::init()
{
    // Waiting for exposure makes sure the main window is shown before key clicks and the polling
    // of modal dialogs act on it.
    startMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void PictureAdjustmentTest::cleanup()
{
    // Stopping the program after every slot keeps one test's pictures and windows out of the next.
    stopMainWindow();
}

void PictureAdjustmentTest::invertTwiceGivesBackPictureAndBackground()
{
    const sift::Picture bits = flourPicture();
    openPicture(bits, QStringLiteral("bits.bmp"));
    Workspace& ws = m_main->workspace();
    // The background flag is saved so that one invert can be checked to flip it and a second one
    // to bring it back along with the pixels.
    const bool background = ws.Display.backgroundIsBlack;
    const sift::Picture loaded = ws.sourceWindow->picture();
    QAction* invert = ws.sourceWindow->menuItem(QStringLiteral("NInv"));
    QVERIFY(invert);
    // The command runs on the document's worker, and the picture shows again afterwards.
    QSignalSpy runs(&ws.runner(), &BackgroundRun::busyChanged);
    invert->trigger();
    // Two busyChanged signals, busy and then idle, already counted when trigger returns: the run
    // went through the document's worker and finished inside the call.
    QCOMPARE(runs.count(), 2);
    QVERIFY(ws.sourceWindow->pictureControl()->isVisibleTo(ws.sourceWindow));
    QCOMPARE(ws.Display.backgroundIsBlack, !background);
    // The window's result must equal the core's invertPicture applied to the picture as loaded,
    // and the format must stay one-bit.
    QCOMPARE(ws.sourceWindow->picture(), applied(loaded, [](sift::Picture& p) { sift::invertPicture(p); }));
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit1);
    // Inverting again must restore both the background flag and the exact loaded pixels.
    invert->trigger();
    QCOMPARE(ws.Display.backgroundIsBlack, background);
    QCOMPARE(ws.sourceWindow->picture(), loaded);
}

void PictureAdjustmentTest::invertColourFlipsTheHintBackground()
{
    // A colour picture with dark squares on a light background is passed with darkBackground set,
    // the reverse layout.
    openPicture(testPicture24(64, 48, true), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture loaded = ws.sourceWindow->picture();
    // The expected hint texts are chosen from the flag as the loader set it, so the test holds
    // whichever background was detected; the hint must switch between "фон 0" and "фон 255".
    const QString before = ws.Display.backgroundIsBlack ? QStringLiteral("фон 0") : QStringLiteral("фон 255");
    const QString after = ws.Display.backgroundIsBlack ? QStringLiteral("фон 255") : QStringLiteral("фон 0");
    QVERIFY(ws.sourceWindow->hint().contains(before));
    ws.sourceWindow->menuItem(QStringLiteral("NInv"))->trigger();
    // On failure the current hint is printed to show what the window wrote instead.
    QVERIFY2(ws.sourceWindow->hint().contains(after), qPrintable(ws.sourceWindow->hint()));
    QCOMPARE(ws.sourceWindow->picture(), applied(loaded, [](sift::Picture& p) { sift::invertPicture(p); }));
}

void PictureAdjustmentTest::autocontrastAndEqualizationRefuseOneBit()
{
    openPicture(flourPicture(), QStringLiteral("bits.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture loaded = ws.sourceWindow->picture();
    // Both autocontrast and equalization must refuse a one-bit picture with the same message under
    // the caption "Автоконтраст" and leave the pixels unchanged; the log is cleared for each item
    // so last() belongs to that item.
    for (const char* item : { "NACon", "NEqual" }) {
        m_log->clear();
        ws.sourceWindow->menuItem(QString::fromLatin1(item))->trigger();
        QCOMPARE(m_log->last(), QStringLiteral("Изображение должно быть цветное."));
        QCOMPARE(m_log->lastCaption(), QStringLiteral("Автоконтраст"));
        QCOMPARE(ws.sourceWindow->picture(), loaded);
    }
}

void PictureAdjustmentTest::autocontrastEqualizationAndLevellingMatchTheCore()
{
    openPicture(noisyPicture(50, 40), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    // expected starts as the picture the window holds and is run through the matching core call
    // after each command, so window and core always start from the same pixels.
    sift::Picture expected = ws.sourceWindow->picture();

    ws.sourceWindow->menuItem(QStringLiteral("NACon"))->trigger();
    // The core must report Done on the same input, and the window's picture must then equal
    // expected.
    QCOMPARE(sift::autocontrast(expected).outcome, sift::AdjustOutcome::Done);
    QCOMPARE(ws.sourceWindow->picture(), expected);

    // Stretch one channel less, so that equalization has something to do.
    for (int y = 0; y < 40; ++y)
        ws.sourceWindow->picture().row(y)[0] = uint8_t(60 + y);
    // The loop above wrote 60 + y into the first byte of each of the 40 rows, values 60 to 99;
    // expected is taken only after this edit so the core equalizes the same picture as the window.
    expected = ws.sourceWindow->picture();
    ws.sourceWindow->menuItem(QStringLiteral("NEqual"))->trigger();
    QCOMPARE(sift::equalize(expected).outcome, sift::AdjustOutcome::Done);
    QCOMPARE(ws.sourceWindow->picture(), expected);

    // The hidden levelling item answers Ctrl+M.
    QAction* level = ws.sourceWindow->menuItem(QStringLiteral("N3"));
    QVERIFY(level);
    QCOMPARE(level->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QVERIFY(!ws.sourceWindow->imageMenu()->actions().contains(level));
    // The source window is raised and focused so that the Ctrl+M key click lands where that
    // window's shortcut can fire.
    m_main->bringToFront(ws.sourceWindow);
    ws.sourceWindow->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(sift::levelBackground(expected).outcome, sift::AdjustOutcome::Done);
    QCOMPARE(ws.sourceWindow->picture(), expected);
}

void PictureAdjustmentTest::filterRemembersTheLevelOfEachType()
{
    openPicture(noisyPicture(40, 30), QStringLiteral("colour.bmp"));
    {
        // The window lives in this block so that it is destroyed, and its settings written, before
        // the stored values are read below.
        FilterWindow form(*m_main, m_main.get());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A fresh window starts on the median with range 1 to 4 and level 1.
        QVERIFY(form.RB1()->isChecked());
        QCOMPARE(form.TB1()->maximum(), 4);
        QCOMPARE(form.TB1()->value(), 1);
        // The median is set to 3, then switching to the linear filter shows its own range 1 to 10
        // and its own level 1 rather than carrying the 3 over.
        form.TB1()->setValue(3);
        form.RB2()->click();
        QCOMPARE(form.TB1()->maximum(), 10);
        QCOMPARE(form.TB1()->value(), 1);
        QCOMPARE(form.GB2()->statusTip(), QStringLiteral("Установить уровень сглаживания от 1 до 10."));
        form.TB1()->setValue(7);
        // Back on the median the range returns to 4, the remembered 3 comes back and the group's
        // status tip names the new upper bound.
        form.RB1()->click();
        QCOMPARE(form.TB1()->maximum(), 4);
        QCOMPARE(form.TB1()->value(), 3);
        QCOMPARE(form.GB2()->statusTip(), QStringLiteral("Установить уровень сглаживания от 1 до 4."));
        form.RB2()->click();
        QCOMPARE(form.TB1()->value(), 7);

        // Ctrl+D: the median at level 1, both remembered levels 1.
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(form.RB1()->isChecked());
        QCOMPARE(form.TB1()->maximum(), 4);
        QCOMPARE(form.TB1()->value(), 1);
        // After Ctrl+D the linear filter's remembered level is 1 as well; it is then set to 4 and
        // confirmed.
        form.RB2()->click();
        QCOMPARE(form.TB1()->value(), 1);
        form.TB1()->setValue(4);
        form.confirm(); // runs the linear filter; the section is written when the window goes
    }
    // The stored section records the linear filter as chosen, its position 4 and the range maximum
    // 10.
    QCOMPARE(stored("filter", "RB2_Checked"), QStringLiteral("True"));
    QCOMPARE(stored("filter", "TB1_Position"), QStringLiteral("4"));
    QCOMPARE(stored("filter", "TB1_Max"), QStringLiteral("10"));

    // The next opening comes back with the linear filter at 4 and the median's 1.
    FilterWindow again(*m_main, m_main.get());
    QVERIFY(again.RB2()->isChecked());
    QCOMPARE(again.TB1()->maximum(), 10);
    QCOMPARE(again.TB1()->value(), 4);
    // The median's level reads 1, the value Ctrl+D reset it to; cancel closes without writing.
    again.RB1()->click();
    QCOMPARE(again.TB1()->value(), 1);
    again.cancel();
}

void PictureAdjustmentTest::filterPreviewOnceUndoAndPreviewAgain()
{
    openPicture(noisyPicture(40, 30), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    FilterWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Previewing the median at level 2 must equal the core median of the original, and the window
    // records the type and level it applied.
    form.TB1()->setValue(2);
    form.runPreview();
    QCOMPARE(ws.sourceWindow->picture(), medianOf(original, 2));
    QCOMPARE(form.lastType(), FilterWindow::Median);
    QCOMPARE(form.lastLevel(), 2);
    // The status panel at index 3 reports the time the operation took.
    QVERIFY(m_main->panel(3)->text().startsWith(QStringLiteral(" Время выполнения операции: ")));

    // The same settings again: nothing is filtered (a mark survives).
    ws.sourceWindow->picture().row(0)[0] ^= 0xFF;
    const sift::Picture marked = ws.sourceWindow->picture();
    QTest::keyClick(&form, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(ws.sourceWindow->picture(), marked);

    // Ctrl+Z brings back the unfiltered picture; the next preview filters again.
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ws.sourceWindow->picture(), original);
    // Undo clears the recorded type, which is why the next preview filters again instead of being
    // skipped.
    QCOMPARE(form.lastType(), FilterWindow::None);
    form.runPreview();
    QCOMPARE(ws.sourceWindow->picture(), medianOf(original, 2));

    // Another level starts from the picture as it was, not from the filtered one.
    form.RB2()->click();
    form.TB1()->setValue(3);
    form.runPreview();
    // The linear result is computed from the original, proving the preview undid the median before
    // filtering.
    QCOMPARE(ws.sourceWindow->picture(), linearOf(original, 3));
    // Ctrl with another modifier is not a command.
    QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ws.sourceWindow->picture(), linearOf(original, 3));
    form.cancel();
}

void PictureAdjustmentTest::filterOkKeepsCancelRestores()
{
    openPicture(noisyPicture(40, 30), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    {
        FilterWindow form(*m_main, m_main.get());
        // The window is not shown here; its methods are called directly.
        form.TB1()->setValue(4);
        form.runPreview();
        form.TB1()->setValue(1);
        form.runPreview();
        form.cancel();
        // Cancel after two previews rejects the dialog; below, the picture must be the original,
        // the restore buffer gone or empty and no level stored.
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QCOMPARE(ws.sourceWindow->picture(), original);
    QVERIFY(!ws.RestoreBuffer || ws.RestoreBuffer->empty());
    QCOMPARE(stored("filter", "TB1_Position"), QString()); // Cancel stores nothing
    {
        FilterWindow form(*m_main, m_main.get());
        form.TB1()->setValue(3);
        form.confirm(); // no preview: OK filters
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    // OK without a preview filters once at the slider's level 3 and leaves no restore buffer
    // behind.
    QCOMPARE(ws.sourceWindow->picture(), medianOf(original, 3));
    QVERIFY(!ws.RestoreBuffer || ws.RestoreBuffer->empty());

    // Previews of both types, each switch moving the remembered levels, then Отмена: the settings
    // file stays as OK left it.
    const auto settingsText = [] {
        QFile f(widgets::FormStorage::settingsStore().path().c_str());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = settingsText();
    // The confirmed window wrote position 3.
    QVERIFY(before.contains("TB1_Position=3"));
    {
        // Previews of both types followed by cancel must leave the file byte for byte as it was.
        FilterWindow form(*m_main, m_main.get());
        form.TB1()->setValue(4);
        form.runPreview();
        form.RB2()->click();
        form.TB1()->setValue(10);
        form.runPreview();
        form.cancel();
    }
    QCOMPARE(settingsText(), before);
}

void PictureAdjustmentTest::filterTwoLevelPictureOffersOnlyTheMedian()
{
    // The linear filter was stored as the choice; a two-level picture brings back the median.
    {
        // Sets the median to 2, switches to the linear filter at 6 and confirms, storing the
        // linear filter as the choice.
        openPicture(noisyPicture(20, 20), QStringLiteral("colour.bmp"));
        FilterWindow form(*m_main, m_main.get());
        form.TB1()->setValue(2);
        form.RB2()->click();
        form.TB1()->setValue(6);
        form.confirm();
    }
    openPicture(flourPicture(), QStringLiteral("bits.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    FilterWindow form(*m_main, m_main.get());
    // On a two-level picture the linear choice is disabled, the median is checked instead and its
    // remembered level 2 is shown.
    QVERIFY(!form.RB2()->isEnabled());
    QVERIFY(form.RB1()->isChecked());
    QCOMPARE(form.TB1()->maximum(), 4);
    QCOMPARE(form.TB1()->value(), 2);
    form.TB1()->setValue(1);
    // A median of level 1 keeps the picture one-bit and must differ from the original.
    form.runPreview();
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit1);
    QCOMPARE(ws.sourceWindow->picture(), medianOf(original, 1));
    QVERIFY(ws.sourceWindow->picture() != original); // lone pixels are gone
    form.confirm();
}

void PictureAdjustmentTest::filterEscStopsAndRestores()
{
    // A larger 60 by 60 picture is used for the run that Esc interrupts.
    openPicture(noisyPicture(60, 60), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    FilterWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.TB1()->setValue(4);
    // Esc arrives while the run waits at its first poll point.
    {
        // EscAtFirstPoll gets the runner and the form and lives only for this one preview, so the
        // confirm below runs without it.
        EscAtFirstPoll esc(ws.runner(), &form);
        form.runPreview();
    }
    // After Esc the picture is the original and no filter is recorded.
    QCOMPARE(ws.sourceWindow->picture(), original);
    QCOMPARE(form.lastType(), FilterWindow::None);
    QVERIFY(form.isVisible()); // Esc stops the run, not the window
    // OK afterwards filters.
    form.confirm();
    // OK applies the median at the slider's level 4 to the original.
    QCOMPARE(ws.sourceWindow->picture(), medianOf(original, 4));
}

void PictureAdjustmentTest::filterCommandOpensTheWindow()
{
    openPicture(noisyPicture(30, 30), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    // The responder is installed before the command because the window is modal; a 20 ms timer
    // finds it once shown, picks the linear filter and confirms.
    whenModalShows<FilterWindow>([](FilterWindow* form) {
        form->RB2()->click();
        form->confirm();
    });
    // From the length window's menu: it filters the source picture.
    ws.lengthWindow->menuItem(QStringLiteral("NFilter"))->trigger();
    // The linear filter at level 1 is applied to the source picture even though the command came
    // from the length window.
    QCOMPARE(ws.sourceWindow->picture(), linearOf(original, 1));
}

// The window manager writes the title in a bold face beside the frame's icon and buttons: the
// narrowest tool windows are wide enough for it.
void PictureAdjustmentTest::narrowToolWindowsShowTheirWholeTitles()
{
    openPicture(noisyPicture(40, 30), QStringLiteral("colour.bmp"));
    // Returns an empty string when the width covers the bold title plus 100 pixels for the icon
    // and buttons, otherwise a failure text; a title 140 px wide needs 240, giving e.g. "title:
    // 200 < 240".
    const auto titleFits = [](QWidget& window) {
        QFont bold = window.font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 100;
        return window.width() >= needed ? QString()
                                        : window.windowTitle() + QStringLiteral(": ") + QString::number(window.width())
                + QStringLiteral(" < ") + QString::number(needed);
    };
    {
        // Each tool window is built without being shown, measured and then cancelled.
        FilterWindow form(*m_main, m_main.get());
        QCOMPARE(titleFits(form), QString());
        form.cancel();
    }
    {
        AdjustmentWindow form(*m_main, m_main.get());
        QCOMPARE(titleFits(form), QString());
        form.cancel();
    }
    {
        GroatsAnalysisWindow form(*m_main, m_main.get());
        QCOMPARE(titleFits(form), QString());
        form.cancel();
    }
    {
        BranWindow form(*m_main, m_main.get());
        QCOMPARE(titleFits(form), QString());
        form.cancel();
    }
}

// The toolkit's own file dialog shows the name, size, type and date columns with their titles whole.
void PictureAdjustmentTest::fileDialogShowsItsColumnsWhole()
{
    // One empty file gives the detail view a row, so the value columns have contents to measure.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("flour.bmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QString(), dir.path(), QStringLiteral("Точечный рисунок (*.bmp)"));
    // The toolkit's own dialog is required for findChild to reach its tree view by name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    widgets::fitFileDialogColumns(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(details);
    // The file system model fills in asynchronously, so the row count is polled until the file
    // appears.
    QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
    QHeaderView* header = details->header();
    for (int column = 0; column < header->count(); ++column) {
        // Hidden columns are skipped because their sizes are not shown.
        if (header->isSectionHidden(column))
            continue;
        const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
        int widest = 0; // the widest value of the column, as the view draws it
        for (int row = 0; row < details->model()->rowCount(details->rootIndex()); ++row)
            widest = std::max(widest,
                details->fontMetrics().horizontalAdvance(
                    details->model()->index(row, column, details->rootIndex()).data().toString()));
        // Each column needs its title plus 16 pixels; columns after the name also need their
        // widest value, so a 40 px title with a 70 px value needs 70.
        const int needed = std::max(header->fontMetrics().horizontalAdvance(title) + 16, column == 0 ? 0 : widest);
        QVERIFY2(header->sectionSize(column) >= needed,
            qPrintable(title + QStringLiteral(": ") + QString::number(header->sectionSize(column))));
    }
    // The last column must end within the viewport width, allowing one pixel, so no column reaches
    // past the visible area.
    QVERIFY(header->sectionPosition(header->count() - 1) + header->sectionSize(header->count() - 1)
        <= details->viewport()->width() + 1);
}

// QTEST_MAIN creates the application and runs each private slot in turn, with init before and
// cleanup after each.
QTEST_MAIN(PictureAdjustmentTest)
#include "picture_adjustment_test.moc"
