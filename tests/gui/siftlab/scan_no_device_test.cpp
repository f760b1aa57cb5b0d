// With no scanner at all (SANE answers but lists no device, or the build has no SANE) the
// scanning commands stay disabled for the whole run, and the scan command does nothing.

#include "analysis_test_support.h"

#include "picture_window.h"
#include "scanner_commands.h"

#include <QSignalSpy>

class ScanNoDeviceTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Before the first start-up: the device manager reads the folder once per process.
        qputenv("SANE_CONFIG_DIR", QByteArray(SIFTLAB_TEST_DATA) + "/sane/none");
    }

    void commandsStayDisabled()
    {
        startMainWindow();
        QSignalSpy probed(&m_main->scanner(), &ScannerCommands::probeFinished);
        QVERIFY(probed.wait(20000) || !probed.isEmpty());
        QCOMPARE(probed.first().first().toBool(), false);
        QVERIFY(!m_main->workspace().TwainAvailable);
        for (const char* name : { "NScan", "NSelect", "N7" })
            QVERIFY2(!m_main->action(QString::fromLatin1(name))->isEnabled(), name);
        auto* tool = m_main->findChild<QWidget*>(QStringLiteral("ToolScan"));
        QVERIFY(tool && !tool->isEnabled());

        // The command itself checks as well: nothing happens.
        m_main->scan();
        m_main->selectScanner();
        QVERIFY(m_main->workspace().sourceWindow->pictureEmpty());
        QVERIFY(!m_main->workspace().ScanInMemory);
        QVERIFY(m_log->entries().isEmpty());
        stopMainWindow();
    }
};

QTEST_MAIN(ScanNoDeviceTest)
#include "scan_no_device_test.moc"
