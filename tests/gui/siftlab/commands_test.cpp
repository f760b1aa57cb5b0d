// The main window's commands: menus, enabling by the active window, keyboard, zoom, guards.

#include "gui_test_support.h"

#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>

class CommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menusHaveTheirCaptionsShortcutsAndHints();
    void enablingFollowsTheActiveWindow();
    void zoomKeysStopAtTheLimits();
    void zoomBoxAndCalibration();
    void ctrlDigitsSwitchWindows();
    void closeOnAnEmptyWorkspaceDoesNothing();
    void guardsOfTheAnalyses_data();
    void guardsOfTheAnalyses();
    void resizingRetilesAndCascadeUntiles();
    void handScrollingOnlyWhenSomethingIsHidden();
    void doubleClickOnAResultScrollsToTheParticle();

private:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<MainWindow> m_main;
};

void CommandsTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void CommandsTest::cleanup()
{
    m_main.reset();
    m_log.reset();
    m_config.reset();
}

// Only visible menu-bar actions are collected, because the frame's own image menu stays in the bar
// but hidden while a picture window supplies its own.
void CommandsTest::menusHaveTheirCaptionsShortcutsAndHints()
{
    QStringList captions;
    for (QAction* a : m_main->menuBar()->actions())
        if (a->isVisible())
            captions << a->text();
    // SourceWindow is active: its own "И&зображение" stands where the frame's menu stands.
    QCOMPARE(captions, QStringList({ "Фай&л", "И&зображение", "Измерени&я", "Настройк&а", "Окн&о", "?" }));

    // One expected menu item: object name, caption with its '&' mnemonic, shortcut text and
    // status-bar hint. An empty shortcut string means the action has none, since an empty
    // QKeySequence prints as "".
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* longHint;
    };
    // One item of each kind of menu, with shortcuts of every sort.
    const Item items[] = {
        { "NOpen", "&Открыть...", "Ctrl+O", "Открытие файла изображения." },
        { "NClose", "&Закрыть", "F9", "Закрыть все файлы изображений и очистить содержимое окон." },
        { "NExport", "&Экспорт", "F10", "Экспорт результатов ситоскопии." },
        { "NExit", "Выхо&д", "", "Завершение работы с приложением. " },
        { "NGrMuka", "Ситоскопия &муки", "F2", "Выполнить анализ изображения муки." },
        { "NNedodirNF", "Крупа (не&додир) - несколько файлов...", "F7", "Крупа (недодир) - несколько файлов." },
        { "NObol", "Мука (&оболочки)...", "F8", "Мука (оболочки)." },
        { "NUnity", "Е&диницы измерения", "Ctrl+E", "Изменить единицы измерения (пкс/мм)." },
        { "NTile", "У&порядочить", "Ctrl+U", "Упорядичить все окна." },
        { "NAbout", "О пр&ограмме", "", "Вывод сведений о программе. " },
    };
    // Each action is looked up by object name, and caption, shortcut and status tip are checked
    // against the table.
    for (const Item& item : items) {
        QAction* a = m_main->action(QString::fromLatin1(item.name));
        // QVERIFY2 names the missing action and stops the test before the next lines dereference a
        // null pointer.
        QVERIFY2(a, item.name);
        QCOMPARE(a->text(), QString::fromUtf8(item.caption));
        // Shortcuts are compared as portable text ("Ctrl+O", "F9"), so the check does not depend
        // on the keyboard layout of the test machine.
        QCOMPARE(a->shortcut().toString(), QString::fromLatin1(item.shortcut));
        QCOMPARE(a->statusTip(), QString::fromUtf8(item.longHint));
    }
    QCOMPARE(m_main->action(QStringLiteral("NHist"))->toolTip(), QStringLiteral("Гистограммы"));
    // QMenu::actions() also returns separators, so the measurement menu's 13 entries are 10
    // commands plus 3 separators.
    QCOMPARE(m_main->menuByName(QStringLiteral("NIzmer"))->actions().size(), 13); // 10 items, 3 separators

    // The image window's menu.
    PictureWindow* source = m_main->workspace().sourceWindow;
    QCOMPARE(source->menuItem(QStringLiteral("NACon"))->shortcut().toString(), QStringLiteral("Ctrl+A"));
    QCOMPARE(source->menuItem(QStringLiteral("N3"))->shortcut().toString(), QStringLiteral("Ctrl+M"));
    // Check marks at start-up: N100 is the 100 % zoom item and N600 the 600 resolution item,
    // following the same naming as the N200 and N2400 items checked in the zoom tests.
    QVERIFY(source->menuItem(QStringLiteral("N100"))->isChecked());
    QVERIFY(source->menuItem(QStringLiteral("N600"))->isChecked());
}

// Walks the workspace's windows one by one and checks the zoom box, the resolution box and which
// image menu is in the menu bar for each active window.
void CommandsTest::enablingFollowsTheActiveWindow()
{
    Workspace& ws = m_main->workspace();
    QAction* frameImageMenu = m_main->menuByName(QStringLiteral("NImage"))->menuAction();
    // window is the document to bring to front. zoom and dpi are the expected enabled states of
    // the two boxes. imageMenu is the picture window's own menu expected in the bar, or null for
    // the results window.
    struct Case {
        QMdiSubWindow* window;
        bool zoom, dpi;
        QMenu* imageMenu;
    };
    // The results window comes first and last, so both the start and the switch back from a
    // picture window are checked. Only the source window enables the resolution box.
    const Case cases[] = {
        { ws.resultsWindow, false, false, nullptr },
        { ws.lengthWindow, true, false, ws.lengthWindow->imageMenu() },
        { ws.numberWindow, true, false, ws.numberWindow->imageMenu() },
        { ws.sourceWindow, true, true, ws.sourceWindow->imageMenu() },
        { ws.resultsWindow, false, false, nullptr },
    };
    for (const Case& c : cases) {
        m_main->bringToFront(c.window);
        // Confirms the activation really took effect before the dependent state is checked.
        QCOMPARE(m_main->activeDocument(), c.window);
        QCOMPARE(m_main->zoomBox()->isEnabled(), c.zoom);
        QCOMPARE(m_main->dpiBox()->isEnabled(), c.dpi);
        const QList<QAction*> bar = m_main->menuBar()->actions();
        // A picture window's own image menu replaces the frame's image menu.
        if (c.imageMenu) {
            QVERIFY(bar.contains(c.imageMenu->menuAction()));
            QVERIFY(!frameImageMenu->isVisible());
        } else {
            QVERIFY(frameImageMenu->isVisible());
            QVERIFY(!frameImageMenu->isEnabled());
            for (PictureWindow* w : { ws.sourceWindow, ws.lengthWindow, ws.numberWindow })
                QVERIFY(!bar.contains(w->imageMenu()->menuAction()));
        }
    }
}

// Checks that keypad +/- zoom the active picture window in 25 % steps within 25–200 %, and that
// the zoom box and menu follow.
void CommandsTest::zoomKeysStopAtTheLimits()
{
    PictureWindow* length = m_main->workspace().lengthWindow;
    // The odd size 1001×701 makes rounding visible. At 200 % the control is 2002×1402; at 25 % it
    // is 250.25×175.25, shown as 250×175.
    length->setPicture(sift::Picture(1001, 701, sift::PixelFormat::Bit24));
    m_main->bringToFront(length);
    // 175 is one step below the top, so one press reaches 200 and a second must stay there.
    length->setZoom(175);
    QTest::keyClick(length, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(length->zoom(), 200);
    // Index 0 of the zoom box is 200 %. The box lists 200, 175 … 25, so 25 % is index 7 and 50 %
    // index 6.
    QCOMPARE(m_main->zoomBox()->currentIndex(), 0);
    QTest::keyClick(length, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(length->zoom(), 200);
    QCOMPARE(length->pictureControl()->size(), QSize(2002, 1402));
    QVERIFY(length->menuItem(QStringLiteral("N200"))->isChecked());

    // The "-" key steps down one at a time, and stops at 25 %.
    for (int expected : { 175, 150, 125, 100, 75, 50, 25, 25 }) {
        QTest::keyClick(length, Qt::Key_Minus);
        QCOMPARE(length->zoom(), expected);
    }
    QCOMPARE(length->pictureControl()->size(), QSize(250, 175)); // MulDiv rounding
    QCOMPARE(m_main->zoomBox()->currentIndex(), 7);
    // The "=+" key, arriving at the main window, zooms the active image window.
    QTest::keyClick(m_main.get(), Qt::Key_Equal);
    QCOMPARE(length->zoom(), 50);
    // Plus on the results window changes no image window.
    m_main->bringToFront(m_main->workspace().resultsWindow);
    // The results window is active, so the key goes to its grid and the length window's zoom must
    // stay where it was.
    QTest::keyClick(m_main->workspace().resultsWindow->grid(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(length->zoom(), 50);
}

// The zoom box changes only the active window. The resolution box sets both the workspace Dpi and
// the source window, while the calibration menu only moves the box.
void CommandsTest::zoomBoxAndCalibration()
{
    Workspace& ws = m_main->workspace();
    ws.sourceWindow->setPicture(sift::Picture(400, 200, sift::PixelFormat::Bit24));
    m_main->bringToFront(ws.sourceWindow);
    // Index 6 is 50 %. Only the active source window changes, so the length window keeps 100 % and
    // the 400×200 picture is shown at 200×100.
    m_main->zoomBoxChosen(6); // 50 %
    QCOMPARE(ws.sourceWindow->zoom(), 50);
    QCOMPARE(ws.lengthWindow->zoom(), 100);
    QCOMPARE(ws.sourceWindow->pictureControl()->size(), QSize(200, 100));

    // Box index 0 is 2400: it sets the workspace Dpi, the source window's resolution and the check
    // mark on N2400.
    m_main->resolutionBoxChosen(0);
    QCOMPARE(int(ws.Dpi), 2400);
    QCOMPARE(ws.sourceWindow->resolution(), 2400);
    QVERIFY(ws.sourceWindow->menuItem(QStringLiteral("N2400"))->isChecked());
    // The calibration menu moves the box but leaves Dpi to the box.
    ws.sourceWindow->menuItem(QStringLiteral("N300"))->trigger();
    QCOMPARE(m_main->dpiBox()->currentIndex(), 3);
    QCOMPARE(int(ws.Dpi), 2400);
}

// Ctrl+1…4 activate source, length, numbers and results windows in that order, from whichever
// widget has the focus.
void CommandsTest::ctrlDigitsSwitchWindows()
{
    Workspace& ws = m_main->workspace();
    // The key is sent to the source window but selects the results window: the shortcut works
    // across windows, including from the results grid below.
    QTest::keyClick(ws.sourceWindow, Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(m_main->activeDocument(), ws.resultsWindow);
    QTest::keyClick(ws.resultsWindow->grid(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(m_main->activeDocument(), ws.lengthWindow);
    QTest::keyClick(ws.lengthWindow, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(m_main->activeDocument(), ws.numberWindow);
    // Only Ctrl alone counts.
    QTest::keyClick(ws.numberWindow, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_main->activeDocument(), ws.numberWindow);
    // A minimised window comes back.
    ws.sourceWindow->close();
    QVERIFY(ws.sourceWindow->isMinimized());
    QTest::keyClick(m_main.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(m_main->activeDocument(), ws.sourceWindow);
    QVERIFY(!ws.sourceWindow->isMinimized());
}

// Close with nothing loaded must leave the table and the window titles alone. With only table rows
// present, it must clear them.
void CommandsTest::closeOnAnEmptyWorkspaceDoesNothing()
{
    Workspace& ws = m_main->workspace();
    // Counts model resets; zero afterwards shows Close did not touch the table.
    QSignalSpy resets(&ws.resultsWindow->model(), &QAbstractItemModel::modelAboutToBeReset);
    // A title no real state would produce, so any reset of the source window would show.
    ws.sourceWindow->setWindowTitle(QStringLiteral("marker"));
    m_main->action(QStringLiteral("NClose"))->trigger();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(ws.sourceWindow->windowTitle(), QStringLiteral("marker"));

    // With only a results table (a batch run, no picture) Close clears the table.
    ws.resultsWindow->model().update([](sift::ResultsTable& t) {
        t.setParticleTitles(false);
        t.setCell(0, 1, "1");
    });
    // Label position and the results flag set as an analysis would, so clearing them can be
    // observed.
    ws.LabelX = { 5 };
    ws.ResultsPresent = true;
    m_main->closePicture();
    QVERIFY(ws.resultsWindow->model().table().cell(0, 0).empty());
    QVERIFY(ws.LabelX.empty());
    QVERIFY(!ws.ResultsPresent);
    QCOMPARE(ws.sourceWindow->windowTitle(), QStringLiteral("Исходное изображение"));
    // After clearing, the table keeps 2 rows rather than none.
    QCOMPARE(ws.resultsWindow->model().table().rowCount(), 2);
}

// Rows where caption and text are empty are commands that pass their guards: no message is logged,
// and the last logged caption and text stay empty.
void CommandsTest::guardsOfTheAnalyses_data()
{
    QTest::addColumn<QString>("command");
    // Bit depth of the picture put into the source window (1, 24, or 0 for none).
    QTest::addColumn<int>("depth"); // 0: empty source window
    // Depth recorded for the loaded file through setSourceImageInfo. It can differ from the shown
    // picture, as in "flour binary": shown 1 bit, file 24 bits, and the flour guard still passes.
    QTest::addColumn<int>("loadedDepth");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString app = QStringLiteral("Ситоскопия");
    QTest::newRow("binarize empty") << "N1Bit" << 0 << 0 << app << "Нет изображения для бинаризации.";
    QTest::newRow("binarize loaded binary") << "N1Bit" << 1 << 1 << "Бинаризация"
                                            << "Изображение бинарное!";
    QTest::newRow("binarize colour") << "N1Bit" << 24 << 24 << ""
                                     << "";
    QTest::newRow("contour empty") << "NCont" << 0 << 0 << app << "Нет изображения для определения контуров.";
    QTest::newRow("flour empty") << "NGrMuka" << 0 << 0 << app << "Нет изображения для ситоскопии муки.";
    QTest::newRow("flour colour") << "NGrMuka" << 24 << 24 << "Ситоскопия муки"
                                  << "Изображение не бинарное!";
    QTest::newRow("flour binary") << "NGrMuka" << 1 << 24 << ""
                                  << "";
    QTest::newRow("grain empty") << "NGrGrain" << 0 << 0 << app << "Нет изображения для ситоскопии зерна.";
    QTest::newRow("grain binary") << "NGrGrain" << 1 << 1 << "Ситоскопия зерна"
                                  << "Изображение должно быть цветное.";
    // (An 8-bit picture is converted and read again from its file afterwards: grain_windows_test.)
    QTest::newRow("grain colour") << "NGrGrain" << 24 << 24 << ""
                                  << "";
    QTest::newRow("groats empty") << "NNedodir" << 0 << 0 << app << "Нет изображения для ситоскопии крупы.";
    QTest::newRow("groats binary") << "NNedodir" << 1 << 1 << "Ситоскопия крупы"
                                   << "Изображение должно быть цветное.";
    QTest::newRow("groats colour") << "NNedodir" << 24 << 24 << ""
                                   << "";
}

void CommandsTest::guardsOfTheAnalyses()
{
    QFETCH(QString, command);
    QFETCH(int, depth);
    QFETCH(int, loadedDepth);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // Maps 1 to Bit1, 8 to Bit8 and anything else to Bit24. Depth 0 never reaches it because of
    // the check below.
    auto format = [](int bits) {
        return bits == 1 ? sift::PixelFormat::Bit1 : bits == 8 ? sift::PixelFormat::Bit8 : sift::PixelFormat::Bit24;
    };
    Workspace& ws = m_main->workspace();
    // Depth 0 leaves the source window empty, so the "no picture" guard fires.
    if (depth != 0) {
        ws.sourceWindow->setPicture(sift::Picture(16, 16, format(depth)));
        ws.setSourceImageInfo(16, 16, format(loadedDepth), QStringLiteral("/tmp/x.bmp"));
    }
    // A command that passes its guards opens its tool window modally: close it (as Cancel).
    QTimer closer;
    // Polls every 20 ms while the command's modal loop runs, closing any visible modal dialog so
    // trigger() returns. The timer stops when it goes out of scope.
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
                dialog->close();
    });
    closer.start();
    m_main->action(command)->trigger();
    // The guard's message is read back from the log: its caption and its text.
    QCOMPARE(m_log->lastCaption(), caption);
    QCOMPARE(m_log->last(), text);
}

// After Cascade the windows overlap. A resize of the frame must tile them again without changing
// the active window.
void CommandsTest::resizingRetilesAndCascadeUntiles()
{
    QMdiArea* area = m_main->mdiArea();
    m_main->action(QStringLiteral("NCascade"))->trigger();
    const auto windows = area->subWindowList();
    // Cascade leaves at least the first two windows overlapping.
    QVERIFY(windows[0]->geometry().intersects(windows[1]->geometry()));
    m_main->resize(m_main->width() - 40, m_main->height() - 30);
    // QTRY_VERIFY polls until its timeout, since the retiling may only happen after the resize has
    // been processed.
    QTRY_VERIFY(!windows[0]->geometry().intersects(windows[1]->geometry()));
    QCOMPARE(m_main->activeDocument(), m_main->workspace().sourceWindow);
}

// Dragging the picture starts only when it is larger than its viewport.
void CommandsTest::handScrollingOnlyWhenSomethingIsHidden()
{
    PictureWindow* source = m_main->workspace().sourceWindow;
    m_main->bringToFront(source);
    // A 20×20 picture at 100 % fits wholly in view, so a press starts no drag and the cursor stays
    // an open hand.
    source->setPicture(sift::Picture(20, 20, sift::PixelFormat::Bit24));
    QWidget* image = source->pictureControl();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!source->isDragging());
    QCOMPARE(image->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(5, 5));

    // A 3000×3000 picture cannot fit, so a press starts dragging with a closed-hand override
    // cursor. Release must end the drag and remove the override.
    source->setPicture(sift::Picture(3000, 3000, sift::PixelFormat::Bit24));
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(source->isDragging());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!source->isDragging());
    QVERIFY(!QApplication::overrideCursor());
}

// A double click on a result row scrolls each picture window so the particle's label appears near
// the middle across and a quarter from the top.
void CommandsTest::doubleClickOnAResultScrollsToTheParticle()
{
    Workspace& ws = m_main->workspace();
    // Large pictures in all windows give the scroll bars a range. The length window at 50 % checks
    // that each window's own zoom is applied.
    for (PictureWindow* w : { ws.sourceWindow, ws.lengthWindow, ws.numberWindow })
        w->setPicture(sift::Picture(3000, 2000, sift::PixelFormat::Bit24));
    ws.lengthWindow->setZoom(50);
    ws.resultsWindow->model().update([](sift::ResultsTable& t) {
        t.setParticleTitles(false);
        t.setRowCount(3);
        t.setCell(0, 1, "1");
        t.setCell(0, 2, "2");
    });
    // Label positions in picture pixels, indexed by particle. Model row 1 maps to index 1, that is
    // (2001, 1203).
    ws.LabelX = { 100, 2001 };
    ws.LabelY = { 50, 1203 };
    QTableView* grid = ws.resultsWindow->grid();
    // Double-clicks the centre of column 1 of the given model row.
    auto doubleClickRow = [grid](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Without the results-present flag (after a grain analysis, say) nothing scrolls.
    doubleClickRow(1);
    QCOMPARE(ws.sourceWindow->scrollBox()->horizontalScrollBar()->value(), 0);

    ws.ResultsPresent = true;
    // Expected scroll is zoom × position minus half the viewport width, and minus a quarter of its
    // height. For the length window at 50 %: 0.5 × 2001 = 1000.5, truncated to 1000 before
    // subtracting; 0.5 × 1203 gives 601.
    doubleClickRow(1); // table row 2: particle index 1
    for (PictureWindow* w : { ws.sourceWindow, ws.lengthWindow }) {
        const QSize client = w->scrollBox()->viewport()->size();
        const double scale = w->zoom() / 100.0;
        QCOMPARE(w->scrollBox()->horizontalScrollBar()->value(), int(scale * 2001) - client.width() / 2);
        QCOMPARE(w->scrollBox()->verticalScrollBar()->value(), int(scale * 1203) - client.height() / 4);
    }
}

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
