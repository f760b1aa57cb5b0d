// The display options dialog and its colour boxes: the twenty named colours and the custom one,
// section "options" read and written, OK into the workspace, Cancel and the defaults button.

#include "gui_test_support.h"

#include "display_options_window.h"
#include "picture_window.h"
#include "widgets/colour_box.h"
#include "widgets/form_storage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

QString stored(const char* key)
{
    // readValue yields an optional, so a key the section lacks comes back as an empty QString,
    // which the comparisons can tell apart from any stored text.
    const auto v = widgets::FormStorage::settingsStore().readValue("options", key);
    return v ? QString::fromStdString(*v) : QString();
}

} // namespace

class DisplayOptionsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void colourBoxHasTheNamedColoursAndACustomOne();
    void colourDialogChoiceAndCancel();
    void storedValuesAreShownAndBadOnesSkipped();
    void okCopiesIntoTheWorkspaceAndTheSection();
    void cancelKeepsWorkspaceAndSection();
    void defaultsButton();
    void commandRefreshesTheBackgroundInTheHint();

private:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<MainWindow> m_main;
};

void DisplayOptionsWindowTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
    m_main = startWithoutSplash(*m_config);
}

void DisplayOptionsWindowTest::cleanup()
{
    // The chooser lambdas capture a test's locals by reference; clearing it here keeps a later
    // test from calling into a finished test's stack.
    widgets::ColourBox::setChooser({});
    // Destroys in the reverse of creation order, so the main window goes first while the log and
    // temporary config it was started with still exist.
    m_main.reset();
    m_log.reset();
    m_config.reset();
}

void DisplayOptionsWindowTest::colourBoxHasTheNamedColoursAndACustomOne()
{
    widgets::ColourBox box;
    // Twenty named colours plus the custom item at index 0 give 21 entries.
    QCOMPARE(box.count(), 21);
    struct Item {
        int index;
        const char* name;
        int r, g, b;
    };
    const Item items[] = {
        { 1, "Черный", 0, 0, 0 },
        { 2, "Бордовый", 128, 0, 0 },
        { 7, "Бирюзовый", 0, 128, 128 },
        { 10, "Красный", 255, 0, 0 },
        { 12, "Желтый", 255, 255, 0 },
        { 17, "Валюта", 192, 220, 192 },
        { 18, "Небесный", 166, 202, 240 },
        { 19, "Кремовый", 255, 251, 240 },
        { 20, "Серый", 160, 160, 164 },
    };
    QCOMPARE(box.itemText(0), QStringLiteral("Другой..."));
    for (const Item& item : items) {
        QCOMPARE(box.itemText(item.index), QString::fromUtf8(item.name));
        // Each named colour set by value must land on its own index, so the lookup is by exact RGB
        // match. For example, (128, 0, 0) selects index 2.
        box.setSelected(sift::makeColour(uint8_t(item.r), uint8_t(item.g), uint8_t(item.b)));
        QCOMPARE(box.currentIndex(), item.index);
    }
    // Red in the lowest byte: 255 is red, 65535 yellow.
    box.setSelected(255);
    QCOMPARE(box.currentText(), QStringLiteral("Красный"));
    box.setSelected(65535);
    QCOMPARE(box.currentText(), QStringLiteral("Желтый"));
    // Any other colour is the custom item's; values beyond 24 bits are no colours.
    box.setSelected(0x123456);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.selected(), 0x123456u);
    // The value is stored as 0x80000005 and has a bit above the 24 colour bits, so setSelected
    // leaves the earlier custom value 0x123456 in place.
    box.setSelected(0x80000005u);
    QCOMPARE(box.selected(), 0x123456u);
}

void DisplayOptionsWindowTest::colourDialogChoiceAndCancel()
{
    widgets::ColourBox box;
    box.setSelected(255);
    QSignalSpy selects(&box, &widgets::ColourBox::selectedByUser);
    // Starts at 1 rather than 255, so the check below proves the chooser really received the
    // previous selection.
    sift::Colour offered = 1;
    std::optional<sift::Colour> answer = sift::makeColour(1, 2, 3);
    widgets::ColourBox::setChooser([&](sift::Colour initial) {
        offered = initial;
        return answer;
    });
    box.setCurrentIndex(0); // as the list does before it reports the choice
    box.choose(0);
    QCOMPARE(offered, sift::Colour(255)); // the dialog starts from the colour chosen before
    QCOMPARE(box.selected(), sift::makeColour(1, 2, 3));
    QCOMPARE(box.currentIndex(), 0);

    // Index 13 is a named item, so choose takes its colour without calling the chooser; the
    // following cancel must fall back to this blue.
    box.choose(13);
    QCOMPARE(box.currentText(), QStringLiteral("Синий"));
    answer.reset(); // Cancel in the colour dialog
    box.setCurrentIndex(0);
    box.choose(0);
    QCOMPARE(box.currentText(), QStringLiteral("Синий"));
    QCOMPARE(box.selected(), sift::makeColour(0, 0, 255));
    answer = sift::makeColour(0, 128, 0); // a named colour chosen in the dialog selects its item
    box.choose(0);
    QCOMPARE(box.currentText(), QStringLiteral("Зеленый"));
    // All four choose calls count, the cancelled one and the direct named pick included.
    QCOMPARE(selects.count(), 4);
}

void DisplayOptionsWindowTest::storedValuesAreShownAndBadOnesSkipped()
{
    // Every value here is read when the dialog is built below. 32768 is (0, 128, 0), that is
    // green. 1193046 is 0x123456, a custom colour. -2147483643 read as unsigned is 0x80000005,
    // beyond 24 bits, so CText keeps its designed black. "abc" is no number at all.
    m_config->writeIni("[main]\nShowLogoScreen=False\n[options]\nCFill1_Selected=32768\nCFill2_Selected=abc\n"
                       "CLine_Selected=1193046\nCText_Selected=-2147483643\nRBBlack_Checked=False\n"
                       "RBWhite_Checked=True\nBFon_Checked=True\nBLogo_Checked=False\n");
    DisplayOptionsWindow form(m_main->workspace(), m_main.get());
    QCOMPARE(form.CFill1()->currentText(), QStringLiteral("Зеленый"));
    QCOMPARE(form.CFill2()->currentText(), QStringLiteral("Желтый")); // kept its designed value
    QCOMPARE(form.CLine()->currentIndex(), 0);
    QCOMPARE(form.CLine()->selected(), 1193046u);
    QCOMPARE(form.CText()->currentText(), QStringLiteral("Черный"));
    QVERIFY(!form.RBBlack()->isChecked());
    QVERIFY(form.RBWhite()->isChecked());
    QVERIFY(form.BFon()->isChecked());
    QVERIFY(!form.BLogo()->isChecked());

    // The radio buttons keep each other apart by their clicks.
    form.RBBlack()->click();
    QVERIFY(form.RBBlack()->isChecked());
    QVERIFY(!form.RBWhite()->isChecked());
    form.RBWhite()->click();
    QVERIFY(!form.RBBlack()->isChecked());
    QVERIFY(form.RBWhite()->isChecked());
}

void DisplayOptionsWindowTest::okCopiesIntoTheWorkspaceAndTheSection()
{
    Workspace& ws = m_main->workspace();
    {
        DisplayOptionsWindow form(ws, m_main.get());
        form.CFill1()->setSelected(sift::makeColour(0, 0, 128));
        form.CFill2()->setSelected(sift::makeColour(10, 20, 30));
        form.CLine()->setSelected(sift::makeColour(0, 255, 255));
        form.CText()->setSelected(sift::makeColour(255, 255, 255));
        form.BFon()->setChecked(true);
        form.RBWhite()->click();
        form.confirm();
        // The form is scoped so it is destroyed before the workspace and the section are checked,
        // which shows that confirm alone does the copying.
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(ws.Display.darkFillColour, sift::makeColour(0, 0, 128));
    QCOMPARE(ws.Display.lightFillColour, sift::makeColour(10, 20, 30));
    QCOMPARE(ws.Display.lineColour, sift::makeColour(0, 255, 255));
    QCOMPARE(ws.Display.textColour, sift::makeColour(255, 255, 255));
    QVERIFY(ws.Display.transparentText);
    QVERIFY(!ws.Display.backgroundIsBlack);
    QCOMPARE(stored("CFill1_Selected"), QString::number(sift::makeColour(0, 0, 128)));
    QCOMPARE(stored("CFill2_Selected"), QString::number(sift::makeColour(10, 20, 30)));
    // Both radio buttons are stored separately, so clicking white must write False for black as
    // well.
    QCOMPARE(stored("RBBlack_Checked"), QStringLiteral("False"));
    QCOMPARE(stored("RBWhite_Checked"), QStringLiteral("True"));
    QCOMPARE(stored("BFon_Checked"), QStringLiteral("True"));

    // What the dialog wrote is what start-up and opening a picture read.
    ws.Display.darkFillColour = 0;
    ws.Display.backgroundIsBlack = true;
    // With no background override the stored RBBlack and RBWhite values decide backgroundIsBlack.
    ws.applyStoredOptions(sift::BackgroundOverride::None);
    QCOMPARE(ws.Display.darkFillColour, sift::makeColour(0, 0, 128));
    QVERIFY(!ws.Display.backgroundIsBlack);
}

void DisplayOptionsWindowTest::cancelKeepsWorkspaceAndSection()
{
    Workspace& ws = m_main->workspace();
    // Taken before the dialog opens, so it can show that cancel wrote nothing to the key.
    const QString before = stored("CLine_Selected");
    {
        DisplayOptionsWindow form(ws, m_main.get());
        form.CLine()->setSelected(sift::makeColour(255, 0, 255));
        form.RBWhite()->click();
        form.BLogo()->setChecked(false);
        form.cancel();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // After cancel the controls themselves are back to the stored state: line colour 0 (black)
        // and the black background button.
        QCOMPARE(form.CLine()->selected(), 0u);
        QVERIFY(form.RBBlack()->isChecked());
    }
    QCOMPARE(ws.Display.lineColour, sift::Colour(0));
    QVERIFY(ws.Display.backgroundIsBlack);
    QCOMPARE(stored("CLine_Selected"), before);
    QCOMPARE(stored("RBBlack_Checked"), QStringLiteral("True"));
    QCOMPARE(stored("BLogo_Checked"), QStringLiteral("True"));

    // Esc is Cancel too.
    DisplayOptionsWindow form(ws, m_main.get());
    form.show();
    // 255 is red, a change that Esc must discard just as cancel does.
    form.CText()->setSelected(255);
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.CText()->selected(), 0u);
}

void DisplayOptionsWindowTest::defaultsButton()
{
    DisplayOptionsWindow form(m_main->workspace(), m_main.get());
    form.CFill1()->setSelected(0);
    form.CFill2()->setSelected(0);
    form.CLine()->setSelected(255);
    form.CText()->setSelected(0x111111);
    form.BFon()->setChecked(true);
    form.BLogo()->setChecked(false);
    form.RBWhite()->click();
    // The defaults are red and yellow fills, black line and text, text background off, logo on and
    // a black background, whatever was set before.
    form.SBDefault()->click();
    QCOMPARE(form.CFill1()->currentText(), QStringLiteral("Красный"));
    QCOMPARE(form.CFill2()->currentText(), QStringLiteral("Желтый"));
    QCOMPARE(form.CLine()->currentText(), QStringLiteral("Черный"));
    QCOMPARE(form.CText()->currentText(), QStringLiteral("Черный"));
    QVERIFY(!form.BFon()->isChecked());
    QVERIFY(form.BLogo()->isChecked());
    QVERIFY(form.RBBlack()->isChecked());
    QVERIFY(!form.RBWhite()->isChecked());
}

void DisplayOptionsWindowTest::commandRefreshesTheBackgroundInTheHint()
{
    Workspace& ws = m_main->workspace();
    ws.sourceWindow->setPicture(sift::Picture(20, 10, sift::PixelFormat::Bit24));
    ws.refreshImageHints();
    // A black background shows as 0 in the source window's hint; after the dialog picks white it
    // must read 255.
    QVERIFY(ws.sourceWindow->hint().contains(QStringLiteral("фон 0")));
    bool modal = false;
    // The action runs the dialog modally and blocks, so the answers have to be queued to run once
    // the dialog appears.
    whenModalShows<DisplayOptionsWindow>([&](DisplayOptionsWindow* form) {
        modal = form->isModal();
        form->RBWhite()->click();
        form->BtnOK()->click();
    });
    m_main->action(QStringLiteral("NIzOpt"))->trigger();
    QVERIFY(modal);
    QVERIFY(!ws.Display.backgroundIsBlack);
    QVERIFY(ws.sourceWindow->hint().contains(QStringLiteral("фон 255")));
}

QTEST_MAIN(DisplayOptionsWindowTest)
#include "display_options_window_test.moc"
