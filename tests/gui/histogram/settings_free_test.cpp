// histogram keeps no settings: a session that loads data, opens every chart and closes leaves
// the configuration folder and the home folder untouched.

#include "histogram_test_util.h"

#include <QDir>
#include <QTest>

class SettingsFreeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSessionWritesNoSettings();
};

void SettingsFreeTest::aSessionWritesNoSettings()
{
    QTemporaryDir config;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QTemporaryDir data;
    QVERIFY(QFile::copy(fixture("groats5.txt"), data.filePath("data.tmp")));
    {
        MessageLog messages;
        MainWindow form;
        form.startUp(data.path());
        QCOMPARE(form.charts().size(), 5);
        form.close();
    }
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(config.path()).entryList(filter), QStringList());
    QCOMPARE(QDir(home.path()).entryList(filter), QStringList());
}

QTEST_MAIN(SettingsFreeTest)
#include "settings_free_test.moc"
