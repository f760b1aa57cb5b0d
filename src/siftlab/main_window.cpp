/*
 * Builds the main MDI window and routes its commands. Menus are made from a table of rows, and
 * each command's QAction is kept by object name so that the tool bars, the enabling code and other
 * callers through action() and menuByName() share one object per command. Four standing document
 * windows share the workspace m_ws: the results grid and the source, length and number image
 * windows. They are made by createStandingWindows after construction, and settings are loaded
 * separately by restoreSettings. Activating a sub-window updates the zoom box, merges that
 * window's image menu and enables commands by its tag. Resizing re-tiles the windows, and the
 * m_closing flag stops that work, and the unsaved-results prompt, during shutdown.
 */
#include "main_window.h"

#include "program_launcher.h"

#include "picture_dialog.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "scanner_commands.h"
#include "toolbar_icons.h"
#include "unsaved_results.h"

#include "shell/image_view.h"
#include "shell/status_text.h"
#include "shell/window_tags.h"
#include "widgets/handoff_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include <optional>

namespace siftlab {

// The version macro is joined into the literal at compile time. The caption is both the window
// title and the first text of the hint panel.
const QString MainWindow::kCaption = QStringLiteral(" Ситоскопия " SIFTLAB_VERSION);

namespace {

// The pictures the program reads beyond BMP and JPEG, and any file, come after the usual entries
// so that the stored filter index keeps its meaning.
const QString kOpenFilter = QStringLiteral("Точечный рисунок (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg|Файлы изображений "
                                           "(*.bmp, *.jpg)|*.bmp;*.jpg|Рисунок PNG (*.png)|*.png|Рисунок TIFF "
                                           "(*.tif, *.tiff)|*.tif;*.tiff|Все файлы (*)|*");
// Entries are "description|pattern" pairs joined by '|': first BMP, then JPEG.
const QString kSaveFilter = QStringLiteral("Точечный рисунок (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ws(*this)
    , m_mdi(new QMdiArea(this))
    , m_openDialog(new PictureDialog(
          PictureDialog::Mode::Open, QStringLiteral("OpenPictureDialog1"), kOpenFilter, QStringLiteral("bmp"), 3, this))
    , m_saveDialog(new PictureDialog(
          PictureDialog::Mode::Save, QStringLiteral("SavePictureDialog1"), kSaveFilter, QStringLiteral("bmp"), 1, this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kCaption);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Every activation change goes to documentActivated, including ones caused by bringToFront and
    // tiling.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::documentActivated);

    buildMenus();
    buildToolBars();
    buildStatusBar();
    // While a long operation runs, the menus and tool bars are disabled.
    connect(&m_ws.runner(), &BackgroundRun::busyChanged, this, [this](bool busy) {
        menuBar()->setEnabled(!busy);
        for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            bar->setEnabled(!busy);
    });

    widgets::FormStorage::Options options;
    options.restoreOnShow = false; // restored once, explicitly, during start-up
    m_storage = std::make_unique<widgets::FormStorage>(this, QStringLiteral("main"), options);
    // The stored properties are addressed by the dialogs' object names, so renaming
    // "OpenPictureDialog1" or "SavePictureDialog1" would stop their filter indices from being
    // saved and restored.
    m_storage->addProperties(
        { QStringLiteral("OpenPictureDialog1.FilterIndex"), QStringLiteral("SavePictureDialog1.FilterIndex") });
    m_storage->addValue(QStringLiteral("ShowLogoScreen"), QStringLiteral("True"));

    // The hint handler is this window's event() (status tips); the device manager is
    // asked for scanners (the scanning commands are enabled when it lists one); the memory indicator.
    m_scanner = std::make_unique<ScannerCommands>(*this);
    m_scanner->probe();
    showMemoryStatus();
}

// m_closing stops resizeEvent from re-tiling and closeEvent from prompting again. Disconnecting
// stops documentActivated from running as each window goes. The merged image menu belongs to a
// picture window that is about to be deleted, so it is removed from the bar first.
MainWindow::~MainWindow()
{
    // The standing windows refer to the workspace: destroy them while it still exists, without
    // the activation handling that would run as each one goes.
    m_closing = true;
    disconnect(m_mdi, nullptr, this, nullptr);
    if (m_mergedImageMenu)
        menuBar()->removeAction(m_mergedImageMenu);
    m_mergedImageMenu = nullptr;
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow* w : windows)
        delete w;
    m_ws.resultsWindow = nullptr;
    m_ws.sourceWindow = m_ws.lengthWindow = m_ws.numberWindow = nullptr;
}

// The hint is split by sift::splitHint into a short part, used as the tool tip, and a long part,
// used as the status tip that event() sends to the hint panel. A second item with the same name
// replaces the first in m_actions. A null handler gives an item that triggers nothing.
QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
    const QString& hint, void (MainWindow::*handler)())
{
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    const sift::HintParts parts = sift::splitHint(hint.toStdString());
    item->setToolTip(QString::fromStdString(parts.shortHint));
    item->setStatusTip(QString::fromStdString(parts.longHint));
    menu->addAction(item);
    m_actions.insert(name, item);
    // No command starts while a long operation runs (its menus and buttons are disabled then too).
    if (handler)
        connect(item, &QAction::triggered, this, [this, handler] {
            if (!m_ws.runner().busy())
                (this->*handler)();
        });
    return item;
}

void MainWindow::buildMenus()
{
    // The menu bar in order: a row with a name and no handler starts a menu, a row with a handler
    // is an item of the menu above it, an empty row is a separator. Hints are "short|long".
    struct Row {
        const char* name = nullptr;
        const char* caption = nullptr;
        const char* shortcut = nullptr;
        const char* hint = nullptr;
        void (MainWindow::*handler)() = nullptr;
        std::optional<ToolIcon> icon;
    };
    const auto menu = [](const char* name, const char* caption) {
        Row row;
        row.name = name;
        row.caption = caption;
        return row;
    };
    const Row rows[] = {
        menu("NFile", "Фай&л"),
        { "NOpen", "&Открыть...", "Ctrl+O", "Открыть...|Открытие файла изображения.", &MainWindow::openPicture,
            ToolIcon::Open },
        { "NSave", "&Сохранить как...", "Ctrl+S", "Сохранить как...|Сохранение активного документа.",
            &MainWindow::saveAs, ToolIcon::Save },
        { "N4", "&Восстановить", "Ctrl+Z", "Восстановить|Восстановить исходное изображение из файла.",
            &MainWindow::restorePicture, ToolIcon::Restore },
        { "NHist", "&Построить гистограммы", "Ctrl+G", "Гистограммы|Передать данные в программу \"Гистограммы\".",
            &MainWindow::buildHistograms, ToolIcon::Histogram },
        { "NJournal", "&Журнал анализов...", nullptr,
            "Журнал анализов|Записанные анализы: таблицы частиц, тренды по образцам.", &MainWindow::showJournal, {} },
        { "NClose", "&Закрыть", "F9", "Закрыть|Закрыть все файлы изображений и очистить содержимое окон.",
            &MainWindow::closePicture, ToolIcon::Close },
        {},
        { "NExport", "&Экспорт", "F10", "Экспорт|Экспорт результатов ситоскопии.", &MainWindow::exportResults,
            ToolIcon::Export },
        { "NReport", "Прото&кол...", nullptr, "Протокол|Протокол анализа: одна страница PDF или печать.",
            &MainWindow::makeReport, {} },
        {},
        { "NScan", "С&канировать", nullptr, "Сканировать|Получить изображение со сканера.", &MainWindow::scan,
            ToolIcon::Scan },
        { "NSelect", "В&ыбрать устройство...", nullptr, "Выбрать|Выбрать TWAIN-драйвер устройства ввода изображений.",
            &MainWindow::selectScanner, {} },
        {},
        { "NExit", "Выхо&д", nullptr, "Выход|Завершение работы с приложением. ", &MainWindow::exitProgram, {} },
        menu("NImage", "Изображени&е"),
        menu("NIzmer", "Измерени&я"),
        { "N1Bit", "&Бинаризация", "Ctrl+B", "Бинаризация|Выполнить бинаризацию исходного изображения. ",
            &MainWindow::binarize, ToolIcon::Binarize },
        { "NCont", "&Контур", "Ctrl+K", "Контур|Определить контура на исходном изображении. ",
            &MainWindow::extractContours, ToolIcon::Contour },
        {},
        { "NGrMuka", "Ситоскопия &муки", "F2", "Ситоскопия муки|Выполнить анализ изображения муки.",
            &MainWindow::analyseFlour, ToolIcon::Flour },
        { "NGrGrain", "Ситоскопия &зерна", "F3", "Ситоскопия зерна|Выполнить анализ изображения зерна. ",
            &MainWindow::analyseGrain, ToolIcon::Grain },
        { "NNedodir", "Ситоскопия крупы (&недодир)", "F4", "Ситоскопия крупы (недодир)|Ситоскопия крупы (недодир).",
            &MainWindow::analyseGroats, ToolIcon::Groats },
        {},
        { "NGrFlourNF", "Ситоскопия мук&и - несколько файлов...", "F5",
            "Ситоскопия муки - несколько файлов...|Выполнить анализ нескольких изображений муки. ",
            &MainWindow::analyseFlourFiles, ToolIcon::FlourFiles },
        { "NGrGrNF", "Ситоскопия з&ерна - несколько файлов...", "F6",
            "Ситоскопия зерна - несколько файлов...|Выполнить анализ нескольких изображений зерна. ",
            &MainWindow::analyseGrainFiles, ToolIcon::GrainFiles },
        { "NNedodirNF", "Крупа (не&додир) - несколько файлов...", "F7",
            "Крупа (недодир) - несколько файлов...|Крупа (недодир) - несколько файлов.",
            &MainWindow::analyseGroatsFiles, ToolIcon::GroatsFiles },
        { "NObol", "Мука (&оболочки)...", "F8", "Мука (оболочки)...|Мука (оболочки).", &MainWindow::evaluateBran,
            ToolIcon::Bran },
        {},
        { "NAlbum", "&Альбом изображений...", nullptr, "Создать альбом изображений...|Создать альбом изображений...",
            &MainWindow::makeAlbum, ToolIcon::Album },
        menu("NOption", "Настройк&а"),
        { "NIzOpt", "И&зменить настройки", nullptr, "Настройки|Изменить настройки программы.",
            &MainWindow::editDisplayOptions, ToolIcon::Options },
        { "NUnity", "Е&диницы измерения", "Ctrl+E", "Единицы измерения|Изменить единицы измерения (пкс/мм).",
            &MainWindow::changeUnits, ToolIcon::Units },
        {},
        { "N7", "&Параметры сканирования", nullptr,
            "Параметры сканирования...|Установить параметры работы TWAIN-драйвера сканера",
            &MainWindow::editScanOptions, {} },
        menu("NWin", "Окн&о"),
        { "NCascade", "Кас&кадом", nullptr, "Каскадом|Выстроить все окна каскадом.", &MainWindow::cascadeWindows,
            ToolIcon::Cascade },
        { "NTile", "У&порядочить", "Ctrl+U", "Упорядочить|Упорядичить все окна.", &MainWindow::tileWindows,
            ToolIcon::Tile },
        menu("NHelp", "?"),
        { "NAbout", "О пр&ограмме", nullptr, "О Программе|Вывод сведений о программе. ", &MainWindow::showAbout,
            ToolIcon::About },
    };

    // current is null until the first menu row, so the table must begin with a menu row; a
    // separator or item before it would be used on a null menu.
    QMenu* current = nullptr;
    for (const Row& row : rows) {
        // Classifying rows: no name means separator, a name without a handler starts a menu, and a
        // name with a handler is an item.
        if (!row.name) {
            current->addSeparator();
        } else if (!row.handler) {
            const QString name = QString::fromLatin1(row.name);
            current = menuBar()->addMenu(QString::fromUtf8(row.caption));
            current->setObjectName(name);
            current->menuAction()->setObjectName(name);
            m_menus.insert(name, current);
        } else {
            // Names and shortcuts are ASCII and read as Latin-1, while captions and hints hold
            // Cyrillic and are read as UTF-8. A missing shortcut gives an empty QKeySequence.
            QAction* item = addItem(current, QString::fromLatin1(row.name), QString::fromUtf8(row.caption),
                row.shortcut ? QKeySequence(QString::fromLatin1(row.shortcut)) : QKeySequence(),
                QString::fromUtf8(row.hint), row.handler);
            // The icon is set on the shared action, so it appears both in the menu and on any
            // tool-bar button bound to that action later.
            if (row.icon)
                item->setIcon(toolIcon(*row.icon));
        }
    }

    // While an image window is active its own menu stands here instead (mergeImageMenu).
    m_menus.value(QStringLiteral("NImage"))->menuAction()->setEnabled(false);
    // Kept so rebuildWindowMenu can refill this menu every time it opens.
    m_windowMenu = m_menus.value(QStringLiteral("NWin"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowMenu);

    // The scanning commands wait for the device manager to list a scanner (ScannerCommands::probe).
    for (const char* name : { "NScan", "NSelect", "N7" })
        m_actions.value(QString::fromLatin1(name))->setEnabled(false);
}

// Runs on each aboutToShow. Every action except NCascade and NTile is removed, including the
// previous separator and window entries, and deleteLater defers deleting them to the event loop.
// Windows are then listed in creation order, as "&1 title", "&2 title" and so on, so the digits
// act as mnemonics. The active one is checked, and each entry brings its captured window to the
// front.
void MainWindow::rebuildWindowMenu()
{
    // The fixed items stay; the list of document windows after them is made afresh.
    const auto items = m_windowMenu->actions();
    for (QAction* a : items)
        if (a->objectName() != QLatin1String("NCascade") && a->objectName() != QLatin1String("NTile"))
            m_windowMenu->removeAction(a), a->deleteLater();
    m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == activeDocument());
        connect(a, &QAction::triggered, this, [this, w] { bringToFront(w); });
    }
}

// Each button reuses the menu's QAction, so enabling, the handler and the busy guard are shared
// with the menu item. The button widget is renamed with a Tool* name so it can be found by that
// name.
void MainWindow::buildToolBars()
{
    auto addBar = [this](const QString& name) {
        QToolBar* bar = addToolBar(name);
        bar->setObjectName(name);
        bar->setIconSize(QSize(24, 24));
        return bar;
    };
    auto bind = [this](QToolBar* bar, const QString& toolName, const QString& itemName) {
        QAction* item = m_actions.value(itemName);
        bar->addAction(item);
        if (QWidget* button = bar->widgetForAction(item))
            button->setObjectName(toolName);
    };
    QToolBar* bar0 = addBar(QStringLiteral("Bar0"));
    bind(bar0, QStringLiteral("ToolOpen"), QStringLiteral("NOpen"));
    bind(bar0, QStringLiteral("ToolSave"), QStringLiteral("NSave"));
    bind(bar0, QStringLiteral("ToolHist"), QStringLiteral("NHist"));
    bind(bar0, QStringLiteral("ToolScan"), QStringLiteral("NScan"));

    QToolBar* bar1 = addBar(QStringLiteral("Bar1"));
    m_zoomBox = new QComboBox(bar1);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    // Entries run from the largest zoom down to the smallest, so the box index grows as the zoom
    // shrinks; sift::zoomBoxIndex and zoomFromBoxIndex convert between the two.
    for (int zoom = sift::kZoomMax; zoom >= sift::kZoomMin; zoom -= sift::kZoomStep)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(zoom));
    m_zoomBox->setCurrentIndex(sift::zoomBoxIndex(100));
    m_zoomBox->setToolTip(QStringLiteral("Масштаб"));
    m_zoomBox->setStatusTip(QStringLiteral("Изменить масштаб активного изображения (25...200%). "));
    m_zoomBox->setFocusPolicy(Qt::ClickFocus);
    m_dpiBox = new QComboBox(bar1);
    m_dpiBox->setObjectName(QStringLiteral("DpiBox"));
    // Index 0 is 2400 dpi and index 3 is 300 dpi; sift::dpiBoxIndex and dpiFromBoxIndex must
    // follow this same order.
    for (int dpi : { 2400, 1200, 600, 300 })
        m_dpiBox->addItem(QStringLiteral("%1 dpi").arg(dpi));
    m_dpiBox->setCurrentIndex(sift::dpiBoxIndex(600));
    m_dpiBox->setToolTip(QStringLiteral("Калибровка"));
    m_dpiBox->setStatusTip(QStringLiteral("Изменить значение разрешения (300...2400 dpi)."));
    m_dpiBox->setFocusPolicy(Qt::ClickFocus);
    bar1->addWidget(m_zoomBox);
    bar1->addSeparator();
    bar1->addWidget(m_dpiBox);
    // With focus in a combo box, Escape, Ctrl+1..4 and the zoom keys would otherwise be taken by
    // the box; the filter passes them to handleKey first.
    m_zoomBox->installEventFilter(this);
    m_dpiBox->installEventFilter(this);
    // activated() fires only for the user's choice, never for setCurrentIndex from code.
    connect(m_zoomBox, &QComboBox::activated, this, &MainWindow::zoomBoxChosen);
    connect(m_dpiBox, &QComboBox::activated, this, &MainWindow::resolutionBoxChosen);

    QToolBar* bar2 = addBar(QStringLiteral("Bar2"));
    bind(bar2, QStringLiteral("ToolBin"), QStringLiteral("N1Bit"));
    bind(bar2, QStringLiteral("ToolKont"), QStringLiteral("NCont"));
    bind(bar2, QStringLiteral("ToolGGF"), QStringLiteral("NGrMuka"));
    bind(bar2, QStringLiteral("ToolGG"), QStringLiteral("NGrGrain"));
    bind(bar2, QStringLiteral("ToolGN"), QStringLiteral("NNedodir"));

    QToolBar* bar3 = addBar(QStringLiteral("Bar3"));
    bind(bar3, QStringLiteral("ToolGNF"), QStringLiteral("NGrFlourNF"));
    bind(bar3, QStringLiteral("ToolNGG"), QStringLiteral("NGrGrNF"));
    bind(bar3, QStringLiteral("ToolNGN"), QStringLiteral("NNedodirNF"));

    QToolBar* bar4 = addBar(QStringLiteral("Bar4"));
    bind(bar4, QStringLiteral("ToolUnit"), QStringLiteral("NUnity"));
    bind(bar4, QStringLiteral("ToolOption"), QStringLiteral("NIzOpt"));
    bind(bar4, QStringLiteral("ToolTile"), QStringLiteral("NTile"));
}

// Panel 0 is a fixed-width holder for the progress bar, which is disabled at 0 of 0..100 until
// used. Panels 1 to 3 are sunken labels. Panels 1 and 2 get a fixed width: the larger of the given
// minimum and the width of their widest expected text plus 8. For example, if " 100%" measures 30
// px, then 30 + 8 = 38 is below 40, so panel 1 is 40 wide. Panel 3 has no fixed width; its stretch
// factor 1 makes it take the rest of the bar for hints and progress text.
void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("ProStatusBar1"));
    bar->setSizeGripEnabled(true);

    auto* holder = new QWidget(bar);
    holder->setObjectName(QStringLiteral("Panel0"));
    holder->setFixedWidth(204);
    holder->setStatusTip(QStringLiteral("Индикатор выполнения операций."));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 0, 2, 0);
    m_pbar = new QProgressBar(holder);
    m_pbar->setObjectName(QStringLiteral("PBar"));
    m_pbar->setFixedSize(200, 13);
    m_pbar->setTextVisible(false);
    m_pbar->setRange(0, 100);
    m_pbar->setValue(0);
    m_pbar->setEnabled(false);
    layout->addWidget(m_pbar);
    bar->addWidget(holder);

    const QFontMetrics metrics(bar->font());
    const int widths[4] = { 204, 40, 95, 0 };
    const QString widest[4] = { QString(), QStringLiteral(" 100%"), QStringLiteral(" 99999 Мб / 100%"), QString() };
    for (int i = 1; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 3)
            m_panels[i]->setFixedWidth(std::max(widths[i], metrics.horizontalAdvance(widest[i]) + 8));
        bar->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    m_panels[3]->setText(kCaption);
}

// Only indices 1 to 3 are labels; 0 is the progress holder and any other index is out of range, so
// both give null.
QLabel* MainWindow::panel(int index) const
{
    return index >= 1 && index <= 3 ? m_panels[index] : nullptr;
}

QAction* MainWindow::action(const QString& name) const
{
    return m_actions.value(name);
}

QMenu* MainWindow::menuByName(const QString& name) const
{
    return m_menus.value(name);
}

// Must run after construction and before the workspace windows are used, since m_ws holds null
// window pointers until then. The creation order here, results, number, length, then source, is
// the order in which the Window menu lists them. UnsavedResults watches the results model, so
// closeEvent can ask about measured results that were not saved. Only the number and length
// windows lose the items that change the picture.
void MainWindow::createStandingWindows()
{
    auto* results = new ResultsWindow(*this, m_ws.results());
    m_mdi->addSubWindow(results);
    results->setWindowIcon(toolIcon(ToolIcon::Table));
    m_ws.resultsWindow = results;
    m_unsavedResults = new UnsavedResults(results->model(), this);

    auto makeImageWindow = [this](int tag, const QString& name, const QString& caption) {
        auto* w = new PictureWindow(*this, m_ws, tag);
        w->setObjectName(name);
        w->setWindowTitle(caption);
        w->setWindowIcon(toolIcon(ToolIcon::Picture));
        m_mdi->addSubWindow(w);
        return w;
    };
    m_ws.numberWindow = makeImageWindow(
        sift::kNumberWindowTag, QStringLiteral("NumberWindow"), QStringLiteral("Контур и номера частиц"));
    m_ws.numberWindow->removePictureChangingItems();
    m_ws.lengthWindow = makeImageWindow(
        sift::kLengthWindowTag, QStringLiteral("LengthWindow"), QStringLiteral("Контур и длина частиц"));
    m_ws.lengthWindow->removePictureChangingItems();
    m_ws.sourceWindow = makeImageWindow(
        sift::kSourceWindowTag, QStringLiteral("SourceWindow"), QStringLiteral("Исходное изображение"));
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        w->show();
    m_ws.refreshImageHints();
}

// Loads the stored dialog filter indices and the ShowLogoScreen value once; restoreOnShow was
// turned off in the constructor for this.
void MainWindow::restoreSettings()
{
    m_storage->restore();
}

QMdiSubWindow* MainWindow::activeDocument() const
{
    return m_mdi->currentSubWindow();
}

PictureWindow* MainWindow::activeImageWindow() const
{
    return qobject_cast<PictureWindow*>(activeDocument());
}

// A null window is ignored. A minimized window is restored first, so activating it shows it at its
// normal size.
void MainWindow::bringToFront(QMdiSubWindow* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    m_mdi->setActiveSubWindow(window);
    window->raise();
}

// Ctrl+1..4 from handleKey arrive here as 1 to 4: source, length, number, then results. Any other
// digit does nothing.
void MainWindow::showStandingWindow(int digit)
{
    switch (digit) {
    case 1:
        bringToFront(m_ws.sourceWindow);
        break;
    case 2:
        bringToFront(m_ws.lengthWindow);
        break;
    case 3:
        bringToFront(m_ws.numberWindow);
        break;
    case 4:
        bringToFront(m_ws.resultsWindow);
        break;
    default:
        break;
    }
}

// Windows of any other type leave the zoom box, the menus and enabling unchanged.
void MainWindow::documentActivated(QMdiSubWindow* window)
{
    if (auto* picture = qobject_cast<PictureWindow*>(window)) {
        // An image window made active: its zoom in the box, its menu in the bar.
        m_zoomBox->setCurrentIndex(sift::zoomBoxIndex(picture->zoom()));
        mergeImageMenu(picture);
        enableCommandsFor(picture->tag());
    } else if (auto* grid = qobject_cast<ResultsWindow*>(window)) {
        mergeImageMenu(nullptr);
        enableCommandsFor(grid->tag());
    }
}

// The active picture window's own image menu is inserted before the main NImage menu, which is
// hidden while one is merged. Passing null removes the merged menu and shows NImage again.
// Switching from the source to the length window removes the source's menu and inserts the length
// window's. The early return skips the remove and insert when the same menu is already in place.
void MainWindow::mergeImageMenu(PictureWindow* window)
{
    QAction* own = m_menus.value(QStringLiteral("NImage"))->menuAction();
    QAction* wanted = window ? window->imageMenu()->menuAction() : nullptr;
    if (m_mergedImageMenu == wanted)
        return;
    if (m_mergedImageMenu)
        menuBar()->removeAction(m_mergedImageMenu);
    m_mergedImageMenu = wanted;
    if (wanted)
        menuBar()->insertAction(own, wanted);
    own->setVisible(wanted == nullptr);
}

// A tag with no entry leaves everything as it is. An entry without an imageMenu value changes the
// two boxes but leaves the NImage menu's state alone.
void MainWindow::enableCommandsFor(int tag)
{
    const auto enabling = sift::menuEnablingForTag(tag);
    if (!enabling)
        return;
    m_zoomBox->setEnabled(enabling->zoomBox);
    m_dpiBox->setEnabled(enabling->dpiBox);
    if (enabling->imageMenu)
        m_menus.value(QStringLiteral("NImage"))->menuAction()->setEnabled(*enabling->imageMenu);
}

// m_tiling stops a nested call, for example one from a resize caused while activating and tiling.
// The windows are raised from results to source, so the source window ends up active. Its commands
// are enabled before the windows are tiled and the result columns sized to fit. Nothing is done
// before createStandingWindows has made the results window.
void MainWindow::arrangeStandingWindows()
{
    if (m_tiling || !m_ws.resultsWindow)
        return;
    m_tiling = true;
    for (QMdiSubWindow* w :
        { static_cast<QMdiSubWindow*>(m_ws.resultsWindow), static_cast<QMdiSubWindow*>(m_ws.numberWindow),
            static_cast<QMdiSubWindow*>(m_ws.lengthWindow), static_cast<QMdiSubWindow*>(m_ws.sourceWindow) })
        bringToFront(w);
    if (auto* picture = activeImageWindow())
        enableCommandsFor(picture->tag());
    m_mdi->tileSubWindows();
    m_ws.resultsWindow->autoSizeColumns();
    m_tiling = false;
}

// The chosen zoom applies only when the active document is one of the three image windows;
// otherwise the choice changes nothing.
void MainWindow::zoomBoxChosen(int index)
{
    for (PictureWindow* w : { m_ws.sourceWindow, m_ws.lengthWindow, m_ws.numberWindow })
        if (w && w == activeDocument())
            w->setZoom(sift::zoomFromBoxIndex(index));
}

// A result of 0 from dpiFromBoxIndex is taken as no valid choice and ignored. The dpi is kept in
// the workspace as int16_t, which holds every listed value up to 2400.
void MainWindow::resolutionBoxChosen(int index)
{
    const int dpi = sift::dpiFromBoxIndex(index);
    if (dpi == 0)
        return;
    m_ws.Dpi = int16_t(dpi);
    m_ws.sourceWindow->chooseResolution(dpi);
}

// index selects a particle label. The call is ignored when there are no results or no labels, or
// when index falls outside either LabelX or LabelY. Each image window is scrolled to the offsets
// sift::particleScrollTarget computes from the displayed width, the picture width, the label point
// and the viewport size.
void MainWindow::resolutionBoxSelect(int index)
{
    const sift::ResultsTable& table = m_ws.resultsWindow->model().table();
    if (table.cell(0, 1).empty() || !m_ws.ResultsPresent || m_ws.LabelX.empty())
        return;
    if (index < 0 || std::size_t(index) >= m_ws.LabelX.size() || std::size_t(index) >= m_ws.LabelY.size())
        return;
    for (PictureWindow* w : { m_ws.sourceWindow, m_ws.lengthWindow, m_ws.numberWindow }) {
        const QSize client = w->scrollBox()->viewport()->size();
        const sift::ScrollTarget t = sift::particleScrollTarget(w->pictureControl()->width(), w->picture().width(),
            m_ws.LabelX[std::size_t(index)], m_ws.LabelY[std::size_t(index)], client.width(), client.height());
        w->scrollBox()->horizontalScrollBar()->setValue(t.x);
        w->scrollBox()->verticalScrollBar()->setValue(t.y);
    }
}

// Returns true when the key is consumed. Escape asks the runner to stop. Ctrl with exactly no
// other modifier and 1 to 4 picks a standing window: Ctrl+3 gives Key_3 - Key_0 = 3, the number
// window. '+' and '=', and '-' and '_', step the zoom up or down, and are consumed even when no
// image window is active.
bool MainWindow::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        m_ws.runner().requestStop();
        return true;
    }
    if (event->modifiers() == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_4) {
        showStandingWindow(key - Qt::Key_0);
        return true;
    }
    const bool plus = key == Qt::Key_Plus || key == Qt::Key_Equal;
    const bool minus = key == Qt::Key_Minus || key == Qt::Key_Underscore;
    if (plus || minus) {
        if (PictureWindow* w = activeImageWindow())
            w->setZoom(plus ? sift::zoomStepUp(w->zoom()) : sift::zoomStepDown(w->zoom()));
        return true;
    }
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QMainWindow::keyPressEvent(event);
}

// Only key presses in the two combo boxes are checked; everything else goes to the default
// handling.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_zoomBox || watched == m_dpiBox) && event->type() == QEvent::KeyPress
        && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Status tips from menus, buttons and widgets all arrive as StatusTip events to this window.
bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // showHint: every hint of the program ends up here; QMainWindow would show it as a
        // temporary status message over the panels instead.
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// The leading space keeps the text off the panel's edge, as in the start-up caption.
void MainWindow::showHint(const QString& longHint)
{
    m_panels[3]->setText(QLatin1Char(' ') + longHint);
}

// The base handler runs first so the MDI area has its new size before the windows are tiled.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The document windows are tiled again after every resize.
    if (!m_closing)
        arrangeStandingWindows();
}

// A save that returns false keeps the window open just like Cancel. m_closing is set once closing
// goes ahead, so the destructor and later resizes skip their work. The hand-off file "data.tmp" is
// removed from the histogram program's folder; a file that is not there only makes QFile::remove
// return false.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // Measured results nobody kept: ask first; Cancel, or a save that did not happen, keeps the
    // program open.
    if (!m_closing && m_unsavedResults && m_unsavedResults->unsaved()) {
        const UnsavedResults::Answer answer = UnsavedResults::ask(this);
        if (answer == UnsavedResults::Answer::Cancel || (answer == UnsavedResults::Answer::Save && !saveResults())) {
            event->ignore();
            return;
        }
    }
    // whenClosed: drop the scanned picture and the hand-off file of the histogram program.
    m_closing = true;
    m_ws.ScannedBitmap.reset();
    QFile::remove(QDir(widgets::handOffFolder(ProgramLauncher::programFolder())).filePath(QStringLiteral("data.tmp")));
    QMainWindow::closeEvent(event);
}

} // namespace siftlab
