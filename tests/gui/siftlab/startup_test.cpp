// Start-up and shut-down of siftlab, the splash and about window, the status bar conventions.

#include "gui_test_support.h"

#include "picture_window.h"
#include "results_window.h"
#include "splash_window.h"
#include "status_progress.h"
#include "workspace.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Returns the first visible top-level SplashWindow, or nullptr if there is none. Both the start-up
// splash and the about window are found this way.
SplashWindow* visibleLogo()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* logo = qobject_cast<SplashWindow*>(w); logo && logo->isVisible())
            return logo;
    return nullptr;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standingWindowsInOrderWithCaptionsAndTags();
    void splashFollowsShowLogoScreen();
    void splashClosesByTimerOrKey();
    void aboutStaysUntilAKey();
    void dataTmpIsDeletedAtExit();
    void mainSectionIsWrittenAtExit();
    void progressConventions();
    void escStopsACancellableRun();
    void hintsGoToTheMessagePanel();
};

void StartupTest::standingWindowsInOrderWithCaptionsAndTags()
{
    TempConfig config;
    MessageLog log;
    auto main = startWithoutSplash(config);
    QCOMPARE(main->windowTitle(), QStringLiteral(" Ситоскопия 1.2.6"));
    QVERIFY(main->isMaximized() || main->windowState().testFlag(Qt::WindowMaximized));

    // Creation order fixes the index: Results, Number, Length, Source, whose tags are 10, 13, 12
    // and 11.
    const QList<QMdiSubWindow*> windows = main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 4);
    const QStringList names = { "ResultsWindow", "NumberWindow", "LengthWindow", "SourceWindow" };
    const QStringList captions
        = { "Габариты объектов", "Контур и номера частиц", "Контур и длина частиц", "Исходное изображение" };
    const int tags[] = { 10, 13, 12, 11 };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(windows[i]->objectName(), names[i]);
        QCOMPARE(windows[i]->windowTitle(), captions[i]);
        // The cast fails for the results window, which is then checked as a ResultsWindow instead.
        if (auto* picture = qobject_cast<PictureWindow*>(windows[i]))
            QCOMPARE(picture->tag(), tags[i]);
        else
            QCOMPARE(qobject_cast<ResultsWindow*>(windows[i])->tag(), tags[i]);
    }
    // Tiling leaves SourceWindow active, with its menu in the bar and both boxes enabled.
    QCOMPARE(main->activeDocument(), main->workspace().sourceWindow);
    QVERIFY(main->zoomBox()->isEnabled());
    QVERIFY(main->dpiBox()->isEnabled());
    // The length and number windows have no picture-changing items.
    Workspace& ws = main->workspace();
    // Each item must exist on the source window and on neither of the other two picture windows.
    for (const char* item : { "NDpi", "NInv", "NEff", "NACon" }) {
        QVERIFY2(ws.sourceWindow->menuItem(QString::fromLatin1(item)), item);
        QVERIFY2(!ws.lengthWindow->menuItem(QString::fromLatin1(item)), item);
        QVERIFY2(!ws.numberWindow->menuItem(QString::fromLatin1(item)), item);
    }
    QVERIFY(ws.numberWindow->menuItem(QStringLiteral("NFilter")));
    QVERIFY(ws.numberWindow->menuItem(QStringLiteral("N3")));
    // Tiled: the four windows share the area without overlapping.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            QVERIFY(!windows[i]->geometry().intersects(windows[j]->geometry()));
    // The scanning commands wait for a scanner layer.
    for (const char* item : { "NScan", "NSelect", "N7" })
        QVERIFY2(!main->action(QString::fromLatin1(item))->isEnabled(), item);
    // The scan tool button follows the disabled scan actions.
    QVERIFY(!main->findChild<QToolButton*>(QStringLiteral("ToolScan"))->isEnabled());
    // The display options were applied: section "options" holds the designed values.
    QVERIFY(config.readIni().contains(QStringLiteral("[options]\nBLogo_Checked=True")));
    // These Display values come from the [options] section, which was written with its designed
    // values.
    QVERIFY(ws.Display.backgroundIsBlack);
    QCOMPARE(ws.Display.darkFillColour, 255u);
    QVERIFY(!visibleLogo());
    QVERIFY(log.entries().isEmpty());
}

void StartupTest::splashFollowsShowLogoScreen()
{
    {
        // Each block scopes its own config, so the second start-up does not see the first one's
        // file.
        TempConfig config; // no settings file at all: the key is missing, the splash shows
        auto main = startSiftlab();
        SplashWindow* logo = visibleLogo();
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(450, 300));
        logo->close();
    }
    {
        TempConfig config;
        config.writeIni("[main]\nShowLogoScreen=False\n");
        auto main = startSiftlab();
        QVERIFY(!visibleLogo());
    }
}

void StartupTest::splashClosesByTimerOrKey()
{
    TempConfig config;
    // A QPointer becomes null once the splash is deleted. That lets the test tell "destroyed" from
    // merely hidden.
    QPointer<SplashWindow> splash = SplashWindow::showSplash();
    QVERIFY(splash->timer()->isActive());
    QCOMPARE(splash->timer()->interval(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 4000); // closed and destroyed by its timer

    splash = SplashWindow::showSplash();
    // A key press closes the splash before its 2000 ms timer runs out.
    QTest::keyClick(splash.data(), Qt::Key_Space);
    QTRY_VERIFY(splash.isNull());
}

void StartupTest::aboutStaysUntilAKey()
{
    TempConfig config;
    auto main = startWithoutSplash(config);
    bool visibleAfterTwoAndAHalfSeconds = false;
    // The timer is queued before trigger() blocks. At 2500 ms, past the splash interval, the about
    // window must still be visible and have no timer; the click then closes it.
    QTimer::singleShot(2500, [&] {
        SplashWindow* about = visibleLogo();
        visibleAfterTwoAndAHalfSeconds = about && !about->timer();
        if (about)
            QTest::mouseClick(about, Qt::LeftButton);
    });
    main->action(QStringLiteral("NAbout"))->trigger(); // returns when the window has closed
    QVERIFY(visibleAfterTwoAndAHalfSeconds);
    QVERIFY(!visibleLogo());
}

void StartupTest::dataTmpIsDeletedAtExit()
{
    TempConfig config;
    const QString handOff = QDir(ProgramLauncher::programFolder()).filePath(QStringLiteral("data.tmp"));
    {
        QFile f(handOff);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // data.tmp is created in the program folder before start-up, so the check below shows that
        // start-up leaves it in place and NExit removes it.
        f.write("1 2 3 4 \r\n");
    }
    auto main = startWithoutSplash(config);
    QVERIFY(QFile::exists(handOff));
    main->action(QStringLiteral("NExit"))->trigger();
    QVERIFY(!QFile::exists(handOff));
}

void StartupTest::mainSectionIsWrittenAtExit()
{
    TempConfig config;
    config.writeIni("[main]\nShowLogoScreen=False\nSavePictureDialog1_FilterIndex=2\n");
    {
        auto main = startSiftlab();
        QCOMPARE(main->savePictureDialog()->filterIndex(), 2);
        QCOMPARE(main->openPictureDialog()->filterIndex(), 3); // missing key: the designed default
        main->openPictureDialog()->setFilterIndex(1);
        main->close();
    }
    const QString ini = config.readIni();
    QVERIFY(ini.contains(QStringLiteral("OpenPictureDialog1_FilterIndex=1")));
    QVERIFY(ini.contains(QStringLiteral("SavePictureDialog1_FilterIndex=2")));
    QVERIFY(ini.contains(QStringLiteral("ShowLogoScreen=False"))); // written back with the value it had
    QVERIFY(ini.contains(QStringLiteral("FormVersion=0")));
    // x and y may be negative; width and height may not.
    QVERIFY(ini.contains(QRegularExpression(QStringLiteral("NormPos=-?\\d+,-?\\d+,\\d+,\\d+"))));
}

void StartupTest::progressConventions()
{
    TempConfig config;
    auto main = startWithoutSplash(config);
    // Panel 2 shows memory in MB and a percentage, for example " 512 Мб / 40%".
    QVERIFY(main->panel(2)->text().contains(QRegularExpression(QStringLiteral("^ \\d+ Мб / \\d+%$"))));

    // The true argument gives the cancellable wording with the Esc hint. Seven steps over a
    // maximum of 7 reach 100%.
    main->beginProgress(7, true);
    QCOMPARE(main->panel(3)->text(), QStringLiteral(" Идёт обработка данных. Нажмите \"Esc\" для отмены..."));
    QCOMPARE(main->progressBar()->maximum(), 7);
    for (int i = 0; i < 7; ++i)
        main->stepProgress();
    QCOMPARE(main->panel(1)->text(), QStringLiteral(" 100%"));
    QCOMPARE(main->progressBar()->value(), 7);
    main->endProgress();
    QCOMPARE(main->progressBar()->value(), 0);
    QVERIFY(main->panel(1)->text().isEmpty());
    QVERIFY(main->panel(3)->text().isEmpty());

    main->beginProgress(3, false);
    QCOMPARE(main->panel(3)->text(), QStringLiteral(" Идёт обработка данных..."));
    main->stepProgress();
    // One step of 3 shows 33%.
    QCOMPARE(main->panel(1)->text(), QStringLiteral(" 33%"));
    main->endProgress();

    main->showElapsedTime(1250);
    const QString sep = QLocale::system().decimalPoint();
    // 1250 ms is shown with one decimal as 1,2 or 1.2, following the system locale's decimal
    // point.
    QCOMPARE(main->panel(3)->text(), QStringLiteral(" Время выполнения операции: 1") + sep + QStringLiteral("2 сек."));
}

void StartupTest::escStopsACancellableRun()
{
    TempConfig config;
    auto main = startWithoutSplash(config);
    Workspace& ws = main->workspace();
    BackgroundRun& runner = ws.runner();
    StatusProgress status(*main, true);
    QWidget* scrollBox = ws.sourceWindow->scrollBox();
    std::atomic<bool> escSeen { false };
    // The worker shows position 1, then waits (up to 10 s) until the window had Esc.
    const auto work = [&](sift::Progress& progress) {
        sift::ProgressRun run(progress, 100);
        const bool first = progress.step(1);
        for (int i = 0; i < 10000 && !escSeen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return first && progress.step(100);
    };
    bool goOn = false;
    // Polled on the user-interface thread while the worker waits: the busy state, then Esc.
    QTimer::singleShot(0, [&] {
        QVERIFY(runner.busy());
        QTRY_COMPARE(main->panel(1)->text(), QStringLiteral(" 1%"));
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QVERIFY(!main->menuBar()->isEnabled());
        QTest::keyClick(scrollBox, Qt::Key_Escape);
        escSeen = true;
    });
    goOn = runner.run(status, work);
    QVERIFY(!goOn);
    // After the cancelled run the stop request is still visible, and the cursor, panel and menu
    // are all restored.
    QVERIFY(runner.stopRequested());
    QVERIFY(!runner.busy());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(main->panel(1)->text().isEmpty());
    QVERIFY(main->menuBar()->isEnabled());

    // A run that cannot be cancelled goes on; the next run starts without the old stop request.
    StatusProgress steady(*main, false);
    // The same work is reused, so escSeen is reset to make the worker wait again until Esc has
    // been pressed.
    escSeen = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClick(main.get(), Qt::Key_Escape);
        escSeen = true;
    });
    QVERIFY(runner.run(steady, work, false));

    // The work's exception comes back on this thread, after the status bar was given back.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runner.run(status, [](sift::Progress& progress) {
        sift::ProgressRun run(progress, 10);
        throw std::runtime_error("broken");
    }));
    QVERIFY(!runner.busy());
    QVERIFY(!QApplication::overrideCursor());
}

void StartupTest::hintsGoToTheMessagePanel()
{
    TempConfig config;
    auto main = startWithoutSplash(config);
    QAction* open = main->action(QStringLiteral("NOpen"));
    QCOMPARE(open->toolTip(), QStringLiteral("Открыть..."));
    // The action's status text goes to panel 3 with a leading space.
    open->showStatusText(main->menuBar());
    QCOMPARE(main->panel(3)->text(), QStringLiteral(" Открытие файла изображения."));
    // Toolbar buttons show the short hint and run their menu item.
    auto* toolOpen = main->findChild<QToolButton*>(QStringLiteral("ToolOpen"));
    QVERIFY(toolOpen);
    // The toolbar button shares the very same QAction as the menu item.
    QCOMPARE(toolOpen->defaultAction(), open);
    QCOMPARE(main->zoomBox()->toolTip(), QStringLiteral("Масштаб"));
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
