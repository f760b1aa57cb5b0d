// The settings storage of the windows: layout of the section, restore on show, save on close
// and destruction, Cancel discarding changes, missing and bad values, an unwritable file.

#include "gui_test_support.h"

#include "jpeg_quality_window.h"
#include "widgets/form_storage.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// A tool window in miniature: two triples, check boxes, radio buttons, a combo box.
class SampleForm : public QDialog {
public:
    // Designed values: triple 1 at 45 with maximum 255, triple 2 at 255 within 35..255, CBAuto
    // checked, RBBlack checked and E4 disabled. Each "Object.Property" name is stored under the
    // key "Object_Property", in the order given.
    explicit SampleForm(bool storePosition = true)
    {
        setObjectName(QStringLiteral("SampleForm"));
        auto* layout = new QVBoxLayout(this);
        widgets::NumberTriple::Setup one;
        one.number = 1;
        one.maximum = 255;
        one.value = 45;
        widgets::NumberTriple::Setup two;
        two.number = 2;
        two.minimum = 35;
        two.maximum = 255;
        two.value = 255;
        // Both triples share the two driving flags through pointers. triplesStayInStep expects
        // both to be false again once an edit has settled.
        layout->addWidget(first = new widgets::NumberTriple(one, &upDownDriving, &trackBarDriving, this));
        layout->addWidget(second = new widgets::NumberTriple(two, &upDownDriving, &trackBarDriving, this));
        layout->addWidget(autoBox = new QCheckBox(QStringLiteral("Авто"), this));
        autoBox->setObjectName(QStringLiteral("CBAuto"));
        autoBox->setChecked(true);
        layout->addWidget(black = new QRadioButton(QStringLiteral("Чёрный"), this));
        layout->addWidget(white = new QRadioButton(QStringLiteral("Белый"), this));
        black->setObjectName(QStringLiteral("RBBlack"));
        white->setObjectName(QStringLiteral("RBWhite"));
        black->setChecked(true);
        layout->addWidget(format = new QComboBox(this));
        format->setObjectName(QStringLiteral("CBFormat"));
        format->addItems({ QStringLiteral("txt"), QStringLiteral("prn"), QStringLiteral("rtf") });
        layout->addWidget(edit = new QLineEdit(this));
        edit->setObjectName(QStringLiteral("E4"));
        edit->setEnabled(false);
        widgets::FormStorage::Options options;
        options.restorePosition = storePosition;
        // Created after the children, because the properties name child objects such as "CBFormat"
        // and "E4".
        storage = std::make_unique<widgets::FormStorage>(this, QStringLiteral("sample"), options);
        storage->addProperties({ "E1.Text", "TB1.Position", "UD1.Position", "E2.Text", "TB2.Position", "UD2.Position",
            "UD2.Min", "CBAuto.Checked", "RBBlack.Checked", "RBWhite.Checked", "CBFormat.ItemIndex", "E4.Enabled",
            "E4.Text" });
    }
    // Hides first, then reloads every stored property from the file, which undoes any edit made
    // since the form was restored.
    void cancel()
    {
        hide();
        storage->restore();
    }

    bool upDownDriving = false;
    bool trackBarDriving = false;
    widgets::NumberTriple* first;
    widgets::NumberTriple* second;
    QCheckBox* autoBox;
    QRadioButton* black;
    QRadioButton* white;
    QComboBox* format;
    QLineEdit* edit;
    std::unique_ptr<widgets::FormStorage> storage;
};

// Returns the text from "[name]" up to the next '['. For the last section it returns the rest of
// the file, and an empty string if the header is absent. For "[a]\nx=1\n[b]\n" and "a" the result
// is "[a]\nx=1\n".
QString section(const QString& ini, const QString& name)
{
    const qsizetype start = ini.indexOf(QLatin1Char('[') + name + QLatin1Char(']'));
    if (start < 0)
        return QString();
    const qsizetype end = ini.indexOf(QLatin1Char('['), start + 1);
    return ini.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTripInTheStoredLayout();
    void missingKeysKeepDefaultsAndBadValuesAreSkipped();
    void rangesAreRestoredBeforePositions();
    void cancelWritesBackTheOpeningValues();
    void aWindowNeverRestoredDoesNotSave();
    void anUnwritableFileIsReportedAndTheProgramGoesOn();
    void triplesStayInStep();
    void jpegDialogCancelAndDefault();

private:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
};

// Each test function gets a fresh config and message log. cleanup drops them in reverse order of
// creation.
void SettingsTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
}

void SettingsTest::cleanup()
{
    m_log.reset();
    m_config.reset();
}

void SettingsTest::roundTripInTheStoredLayout()
{
    {
        SampleForm form;
        form.show();
        QVERIFY(form.storage->isRestored());
        form.first->setValue(60);
        form.autoBox->setChecked(false);
        form.white->setChecked(true);
        form.format->setCurrentIndex(2);
        form.edit->setText(QStringLiteral("текст с пробелом"));
        form.move(40, 50);
        form.close(); // the close event saves
        const QString text = section(m_config->readIni(), QStringLiteral("sample"));
        // The placement keys come first in the section, before the form's own properties.
        QVERIFY(text.startsWith(QStringLiteral("[sample]\nFormVersion=0\nFlags=0\nShowCmd=1\nPixelsPerInch=")));
        QVERIFY(text.contains(QStringLiteral("\nVisible=0\n")));
        QVERIFY(text.contains(QStringLiteral("\nE1_Text=60\nTB1_Position=60\nUD1_Position=60\n")));
        QVERIFY(text.contains(QStringLiteral("\nUD2_Min=35\n")));
        QVERIFY(text.contains(QStringLiteral("\nCBAuto_Checked=False\nRBBlack_Checked=False\nRBWhite_Checked=True\n")));
        QVERIFY(text.contains(QStringLiteral("\nCBFormat_ItemIndex=2\nE4_Enabled=False\nE4_Text=текст с пробелом\n")));
        // Not stored: the close above already saved, and the destruction writes nothing more.
        form.first->setValue(61);
    } // destroyed after its close: nothing more is written
    QVERIFY(m_config->readIni().contains(QStringLiteral("TB1_Position=60")));

    SampleForm again;
    again.show();
    QCOMPARE(again.first->value(), 60);
    QCOMPARE(again.first->E()->text(), QStringLiteral("60"));
    QVERIFY(!again.autoBox->isChecked());
    QVERIFY(again.white->isChecked());
    QCOMPARE(again.format->currentIndex(), 2);
    QCOMPARE(again.edit->text(), QStringLiteral("текст с пробелом"));
    QVERIFY(!again.edit->isEnabled());
    QCOMPARE(again.pos(), QPoint(40, 50)); // this window stores its position
}

void SettingsTest::missingKeysKeepDefaultsAndBadValuesAreSkipped()
{
    // A mix of values: unconvertible ("abc", "maybe"), empty (UD2_Position) and valid
    // (CBFormat_ItemIndex, E4_Enabled).
    m_config->writeIni("[sample]\nTB1_Position=abc\nCBAuto_Checked=maybe\nCBFormat_ItemIndex=1\nUD2_Position=\n"
                       "E4_Enabled=True\n");
    SampleForm form;
    form.show();
    QCOMPARE(form.first->value(), 45); // unconvertible: kept
    QVERIFY(form.autoBox->isChecked()); // unconvertible: kept
    QCOMPARE(form.format->currentIndex(), 1);
    QCOMPARE(form.second->UD()->position(), 255); // empty: kept
    // E4_Enabled=True overrides the designed disabled state.
    QVERIFY(form.edit->isEnabled());
    QCOMPARE(form.first->E()->text(), QStringLiteral("45")); // missing: the designed text
    // Skipped values are dropped without any message.
    QVERIFY(m_log->entries().isEmpty());
}

void SettingsTest::rangesAreRestoredBeforePositions()
{
    // UD2 is designed with minimum 35; the stored minimum 10 must come first so that the
    // stored position 20 is not clipped.
    m_config->writeIni("[sample]\nUD2_Position=20\nUD2_Min=10\n");
    SampleForm form;
    form.show();
    // The stored minimum 10 is applied before UD2_Position, so 20 survives. In the other order it
    // would be clipped to 35.
    QCOMPARE(form.second->UD()->minimum(), 10);
    QCOMPARE(form.second->UD()->position(), 20);
}

void SettingsTest::cancelWritesBackTheOpeningValues()
{
    // Only triple 1 is in the file. Every other property opens with its designed value.
    m_config->writeIni("[sample]\nTB1_Position=70\nUD1_Position=70\nE1_Text=70\n");
    {
        SampleForm form;
        form.show();
        QCOMPARE(form.first->value(), 70);
        form.first->setValue(99);
        form.autoBox->setChecked(false);
        form.cancel();
        QCOMPARE(form.first->value(), 70);
    } // the save on destruction writes what the form had when it opened
    const QString text = section(m_config->readIni(), QStringLiteral("sample"));
    QVERIFY(text.contains(QStringLiteral("TB1_Position=70")));
    QVERIFY(text.contains(QStringLiteral("CBAuto_Checked=True")));
    // Visible=1 is expected although cancel hid the form before the final save.
    QVERIFY(text.contains(QStringLiteral("Visible=1")));
    QVERIFY(!text.contains(QStringLiteral("99")));
}

void SettingsTest::aWindowNeverRestoredDoesNotSave()
{
    {
        // Without show there is no restore, and without a restore nothing is saved, so the file is
        // not even created.
        SampleForm form; // never shown
        form.first->setValue(3);
    }
    QVERIFY(!QFile::exists(m_config->iniPath()));
}

void SettingsTest::anUnwritableFileIsReportedAndTheProgramGoesOn()
{
    // The settings "folder" is a plain file: nothing can be written under it.
    const QString blocker = m_config->file(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // With the config home set to a plain file, writing siftlab.INI under it fails.
    qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
    {
        SampleForm form;
        form.show();
        form.first->setValue(12);
        form.close();
    }
    // Exactly one error, raised by the save on close, under the program's caption and naming the
    // full path.
    QCOMPARE(m_log->entries().size(), 1);
    QCOMPARE(m_log->entries().first().kind, widgets::Messages::Kind::Error);
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия"));
    QVERIFY(m_log->last().contains(blocker + QStringLiteral("/siftlab.INI")));

    // The whole program starts and runs with such a file.
    m_log->clear();
    auto main = startSiftlab();
    QVERIFY(main->isVisible());
    // startSiftlab reads and writes the same unusable location, so at least one error names
    // siftlab.INI, yet the window is shown.
    QVERIFY(!m_log->entries().isEmpty()); // the display options could not be written back
    QVERIFY(m_log->last().contains(QStringLiteral("siftlab.INI")));
}

void SettingsTest::triplesStayInStep()
{
    SampleForm form;
    form.show();
    widgets::NumberTriple* t = form.first;
    // Moving the trackbar updates the up-down and the edit. Stepping the up-down by one updates
    // the other two.
    t->TB()->setValue(100);
    QCOMPARE(t->UD()->position(), 100);
    QCOMPARE(t->E()->text(), QStringLiteral("100"));
    t->UD()->stepBy(1);
    QCOMPARE(t->TB()->value(), 101);
    QCOMPARE(t->E()->text(), QStringLiteral("101"));
    // Typing takes effect on Enter; the trackbar clips to its range; letters never get in.
    t->E()->setFocus();
    t->E()->selectAll();
    QTest::keyClicks(t->E(), QStringLiteral("9x99"));
    // The letter is refused while typing, so "9x99" leaves "999", and the trackbar keeps 101 until
    // Enter.
    QCOMPARE(t->E()->text(), QStringLiteral("999"));
    QCOMPARE(t->TB()->value(), 101);
    QTest::keyClick(t->E(), Qt::Key_Return);
    // 999 is above the maximum 255, so the trackbar clips it and the edit is rewritten to match.
    QCOMPARE(t->TB()->value(), 255);
    QCOMPARE(t->E()->text(), QStringLiteral("255"));
    QVERIFY(!form.upDownDriving && !form.trackBarDriving);
}

void SettingsTest::jpegDialogCancelAndDefault()
{
    Workspace* ws = nullptr;
    auto main = startWithoutSplash(*m_config);
    ws = &main->workspace();
    {
        // The first opening shows the designed ratio 10. OK saves 40 into [jpg], in the key order
        // TB2, UD2, E2.
        JpegQualityWindow dialog(*ws, main.get());
        dialog.show();
        QCOMPARE(dialog.ratio(), 10);
        dialog.triple()->setValue(40);
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    }
    QVERIFY(section(m_config->readIni(), QStringLiteral("jpg"))
                .contains(QStringLiteral("TB2_Position=40\nUD2_Position=40\nE2_Text=40")));
    {
        JpegQualityWindow dialog(*ws, main.get());
        dialog.show();
        QCOMPARE(dialog.ratio(), 40);
        // The default button puts the ratio back to 10. Cancel then rejects the dialog, and the
        // file keeps 40.
        dialog.findChild<QToolButton*>(QStringLiteral("SBDefault"))->click();
        QCOMPARE(dialog.ratio(), 10);
        dialog.cancel();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QVERIFY(section(m_config->readIni(), QStringLiteral("jpg")).contains(QStringLiteral("TB2_Position=40")));
}

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
