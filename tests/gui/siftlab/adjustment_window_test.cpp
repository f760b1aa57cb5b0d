// The adjustment window: one pending effect at a time, previews from the restore buffer,
// "Применить" stacking, "Восстановить", OK / Cancel, Enter and the minus sign in the edits, Esc
// during a smoothing, and the image window command that opens it.

#include "analysis_test_support.h"

#include "adjustment_window.h"
#include "picture_window.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include "imaging/effects.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <random>

namespace {

// Builds a 24-bit test picture from a fixed seed (23), so each call with the same size returns the
// same pixels. Every byte lies in 20..235, which keeps 0 and 255 out of the input.
sift::Picture noisyPicture(int w, int h)
{
    // A Bit24 row holds three bytes per pixel, so the inner loop runs to 3 * w and fills each
    // channel on its own.
    sift::Picture p(w, h, sift::PixelFormat::Bit24);
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> value(20, 235);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i)
            p.row(y)[i] = uint8_t(value(rng));
    return p;
}

// Takes the picture by value, so the caller's copy is untouched. It returns what the core's
// applyEffect makes of it, which is the expected result the window's picture is compared with.
sift::Picture withEffect(sift::Picture p, sift::Effect effect, int value)
{
    // applyEffect needs a progress object; no progress is shown here.
    sift::NullProgress none;
    sift::applyEffect(p, effect, value, none);
    return p;
}

} // namespace

// Each slot gets a fresh settings folder, message log and main window from MainWindowFixture,
// through init() and cleanup().
class AdjustmentWindowTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void aSecondGroupResetsTheFirst();
    void twoPreviewsShowOnlyTheSecondApplyStacksThem();
    void okKeepsOrRunsCancelReloads();
    void restoreBringsBackTheFile();
    void enterAndTheMinusSignInTheEdits();
    void escStopsASmoothing();
    void commandOpensTheWindow();
};

void AdjustmentWindowTest::init()
{
    startMainWindow();
    // Waits until the main window is exposed before any slot sends it commands or opens windows
    // over it.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void AdjustmentWindowTest::cleanup()
{
    stopMainWindow();
}

// Only one group may hold a non-zero value. Moving another group's trackbar puts the earlier
// group's trackbar, up-down and edit back to 0. For example, TB1 = 30 and then TB2 = -20 leaves
// group 1 at 0.
void AdjustmentWindowTest::aSecondGroupResetsTheFirst()
{
    openPicture(noisyPicture(30, 20), QStringLiteral("colour.bmp"));
    AdjustmentWindow form(*m_main, m_main.get());
    // Group 1 runs from -100 to 100, so its edit needs four characters for "-100". Group 6 runs
    // from 0 to 255 and needs three.
    QCOMPARE(form.TB(1)->minimum(), -100);
    QCOMPARE(form.TB(5)->maximum(), 100);
    QCOMPARE(form.TB(6)->maximum(), 255);
    QCOMPARE(form.E(1)->maxLength(), 4);
    QCOMPARE(form.E(6)->maxLength(), 3);
    QCOMPARE(form.TB(3)->pageStep(), 10);
    QCOMPARE(form.TB(3)->tickPosition(), QSlider::NoTicks);

    form.TB(1)->setValue(30);
    QCOMPARE(form.UD(1)->position(), 30);
    QCOMPARE(form.E(1)->text(), QStringLiteral("30"));
    form.TB(2)->setValue(-20);
    QCOMPARE(form.TB(2)->value(), -20);
    QCOMPARE(form.E(2)->text(), QStringLiteral("-20"));
    QCOMPARE(form.TB(1)->value(), 0);
    QCOMPARE(form.UD(1)->position(), 0);
    QCOMPARE(form.E(1)->text(), QStringLiteral("0"));

    // The up-down arrow of a third group: its trackbar follows, the second group goes to 0.
    form.UD(3)->stepBy(1);
    QCOMPARE(form.TB(3)->value(), 1);
    QCOMPARE(form.TB(2)->value(), 0);
    QCOMPARE(form.UD(2)->position(), 0);
    QCOMPARE(form.E(2)->text(), QStringLiteral("0"));
    // Closes the form without keeping anything; the form lives on the stack.
    form.cancel();
}

// Each preview starts from the restore buffer, so a second preview replaces the first. "Применить"
// makes the current result the new start, so later previews build on it.
void AdjustmentWindowTest::twoPreviewsShowOnlyTheSecondApplyStacksThem()
{
    openPicture(noisyPicture(30, 20), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    AdjustmentWindow form(*m_main, m_main.get());

    form.TB(1)->setValue(50);
    form.SB(1)->click();
    QVERIFY(ws.Applied);
    QCOMPARE(ws.sourceWindow->picture(), withEffect(original, sift::Effect::Contrast, 50));
    form.TB(2)->setValue(-40);
    form.SBClick(2);
    // Brightness -40 is applied to the original, not to the contrast preview.
    QCOMPARE(ws.sourceWindow->picture(), withEffect(original, sift::Effect::Brightness, -40));

    // "Применить" runs the pending effect and makes the result the new start: effects stack.
    form.TB(3)->setValue(-100);
    form.BtnApply()->click();
    const sift::Picture grey = withEffect(original, sift::Effect::Saturation, -100);
    QCOMPARE(ws.sourceWindow->picture(), grey);
    // After "Применить" all six groups are back at 0.
    for (int g = 1; g <= 6; ++g)
        QCOMPARE(form.TB(g)->value(), 0);
    form.TB(4)->setValue(60);
    form.SBClick(4);
    QCOMPARE(ws.sourceWindow->picture(), withEffect(grey, sift::Effect::Illumination, 60));
    form.TB(6)->setValue(255);
    form.SBClick(6);
    // Partial inversion is applied to grey, not to the illumination preview before it, so only
    // effects that were applied stack.
    QCOMPARE(ws.sourceWindow->picture(), withEffect(grey, sift::Effect::PartialInversion, 255));
    form.confirm();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(ws.sourceWindow->picture(), withEffect(grey, sift::Effect::PartialInversion, 255));
    // After OK the restore buffer is gone or empty.
    QVERIFY(!ws.RestoreBuffer || ws.RestoreBuffer->empty());
}

void AdjustmentWindowTest::okKeepsOrRunsCancelReloads()
{
    openPicture(noisyPicture(30, 20), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    {
        // OK after a preview keeps it, even though another group was set meanwhile.
        AdjustmentWindow form(*m_main, m_main.get());
        form.TB(1)->setValue(-100);
        form.SBClick(1);
        // Group 2 is set after the preview but never previewed. OK keeps the contrast preview.
        form.TB(2)->setValue(50);
        form.confirm();
    }
    const sift::Picture contrast = withEffect(original, sift::Effect::Contrast, -100);
    QCOMPARE(ws.sourceWindow->picture(), contrast);
    {
        // OK without a preview runs the pending effect, with the edit's number.
        AdjustmentWindow form(*m_main, m_main.get());
        // Only the edit is set, not the trackbar. OK runs smoothing with the edit's 3.
        form.E(5)->setText(QStringLiteral("3"));
        form.confirm();
    }
    // The smoothing builds on the contrast result, because the first OK made it the picture.
    QCOMPARE(ws.sourceWindow->picture(), withEffect(contrast, sift::Effect::Smoothing, 3));
    {
        // Cancel after a preview reads the picture again from its file.
        AdjustmentWindow form(*m_main, m_main.get());
        form.TB(2)->setValue(50);
        form.SBClick(2);
        form.cancel();
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    // Cancel reads colour.bmp again, so both results kept by OK earlier are gone as well.
    QCOMPARE(ws.sourceWindow->picture(), original);
}

void AdjustmentWindowTest::restoreBringsBackTheFile()
{
    openPicture(noisyPicture(30, 20), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    AdjustmentWindow form(*m_main, m_main.get());
    form.TB(1)->setValue(40);
    // Applying contrast 40 makes that result the start for later previews.
    form.BtnApplyClick();
    form.TB(2)->setValue(40);
    form.SBClick(2);
    form.TB(2)->setValue(70);
    // Brightness 70 is still pending when "Восстановить" is pressed. The picture goes back to the
    // file, Applied is cleared and group 2 returns to 0.
    form.BtnRestore()->click();
    QCOMPARE(ws.sourceWindow->picture(), original);
    QVERIFY(!ws.Applied);
    QCOMPARE(form.TB(2)->value(), 0);
    // The restore buffer holds the file's picture again: a preview starts from it.
    form.TB(2)->setValue(30);
    form.SBClick(2);
    form.TB(2)->setValue(10);
    form.SBClick(2);
    // Brightness 10 is applied to the file's picture, not to contrast 40 and not to brightness 30.
    QCOMPARE(ws.sourceWindow->picture(), withEffect(original, sift::Effect::Brightness, 10));
    form.cancel();
}

void AdjustmentWindowTest::enterAndTheMinusSignInTheEdits()
{
    openPicture(noisyPicture(30, 20), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    AdjustmentWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.E(2)->setFocus();
    form.E(2)->clear();
    // The letter is dropped as it is typed, which leaves "-30".
    QTest::keyClicks(form.E(2), QStringLiteral("-3a0"));
    QCOMPARE(form.E(2)->text(), QStringLiteral("-30")); // only digits and the minus sign
    QTest::keyClick(form.E(2), Qt::Key_Return);
    QVERIFY(form.isVisible()); // Enter previews, it does not close
    QCOMPARE(form.TB(2)->value(), -30);
    QCOMPARE(ws.sourceWindow->picture(), withEffect(original, sift::Effect::Brightness, -30));

    // An edit holding only "-" leaves its trackbar as it was.
    form.E(2)->setText(QStringLiteral("-"));
    form.SBClick(2);
    QCOMPARE(form.TB(2)->value(), -30);
    QCOMPARE(ws.sourceWindow->picture(), withEffect(original, sift::Effect::Brightness, -30));
    form.cancel();
}

void AdjustmentWindowTest::escStopsASmoothing()
{
    // A larger picture and the strongest smoothing (100) are used for the run that Esc stops.
    openPicture(noisyPicture(120, 90), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    AdjustmentWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.TB(5)->setValue(100);
    {
        // Holds the run at its first poll until Esc reaches the form. Leaving the block
        // disconnects the handler before the checks below.
        EscAtFirstPoll esc(ws.runner(), &form);
        form.SBClick(5);
    }
    // Nothing of the stopped run remains. The window stays open with OK usable, and Cancel
    // afterwards also leaves the original.
    QCOMPARE(ws.sourceWindow->picture(), original);
    QVERIFY(!ws.Applied);
    QVERIFY(form.isVisible());
    QVERIFY(form.BtnOK()->isEnabled());
    form.cancel();
    QCOMPARE(ws.sourceWindow->picture(), original);
}

void AdjustmentWindowTest::commandOpensTheWindow()
{
    openPicture(noisyPicture(30, 20), QStringLiteral("colour.bmp"));
    Workspace& ws = m_main->workspace();
    const sift::Picture original = ws.sourceWindow->picture();
    // The handler is registered before the command. It runs once the modal window shows, sets
    // saturation 100 and confirms.
    whenModalShows<AdjustmentWindow>([](AdjustmentWindow* form) {
        form->TB(3)->setValue(100);
        form->confirm();
    });
    ws.sourceWindow->menuItem(QStringLiteral("NEff"))->trigger();
    QCOMPARE(ws.sourceWindow->picture(), withEffect(original, sift::Effect::Saturation, 100));

    // A two-level picture is refused.
    openPicture(flourPicture(), QStringLiteral("bits.bmp"));
    // Clearing the log makes last() and lastCaption() refer only to this command's message.
    m_log->clear();
    ws.sourceWindow->menuItem(QStringLiteral("NEff"))->trigger();
    QCOMPARE(m_log->last(), QStringLiteral("Изображение должно быть цветное."));
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Настройка изображения"));
}

QTEST_MAIN(AdjustmentWindowTest)
#include "adjustment_window_test.moc"
