/*
 * Makes an album of pictures from files chosen in an open dialog, with a window built on
 * ParamsWindow. The window adds its own groups to the four number fields: auto contrast, auto
 * level, format and where to save. chooseFiles() sets the program's current folder to the folder
 * of the chosen files. completeParams() copies the extra controls into the parameters, and run()
 * passes them, with that current folder, to sift::runAlbum through the workspace's runner inside
 * runOverFiles. Afterwards run() shows the engine's messages and any error, and it can open the
 * finished HTML page.
 */
#include "album_window.h"

#include "tool_host.h"
#include "toolbar_icons.h"
#include "widgets/messages.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace siftlab {

namespace {

using Field = sift::ParamField<sift::AlbumParams>;

// The four numbers as edit and up-down pairs; the defaults are what the defaults button sets (the
// window opens with 45, 20, 100 and 10).
constexpr std::array<Field, 4> kAlbumFields { {
    { "level", "1", 1, 255, 45, 3, 10, &sift::AlbumParams::level },
    { "filter", "2", 0, 1000, 70, 3, 10, &sift::AlbumParams::filter },
    { "size", "3", 50, 500, 80, 3, 10, &sift::AlbumParams::size },
    { "compression", "4", 0, 100, 20, 3, 10, &sift::AlbumParams::compression },
} };

// Only the group title and the hint are given; the other members of the look stay empty and its
// flag stays false.
FieldLook pair(const char* group, const char* hint)
{
    return { QString::fromUtf8(group), QString::fromUtf8(hint), {}, {}, {}, {}, false };
}

// The object name is what the property list given to finishFields refers to, as in "EA1.Text". A
// tip is set only for a non-empty hint. The widget comes back so that creating and naming fit in
// one expression.
template <typename T> T* named(T* widget, const char* name, const QString& hint = {})
{
    widget->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        widget->setToolTip(hint);
        widget->setStatusTip(hint);
    }
    return widget;
}

} // namespace

AlbumWindow::AlbumWindow(ToolHost& main, QWidget* parent)
    : ParamsWindow(main,
        { QStringLiteral("AForm"), QStringLiteral(" Альбом изображений"), QStringLiteral("Создать альбом изображений."),
            {}, {}, QStringLiteral("Создать альбом изображений и закрыть окно."),
            QStringLiteral("Не создавать альбом и закрыть окно. ") },
        kAlbumFields,
        { pair(" Уровень распознавания ", "Изменить значение уровня распознавания (1...255)."),
            pair(" Фильтр по периметру ", "Установить значение фильтра по периметру объекта (0...1000 пкс)."),
            pair(" Размер изображений ", "Размер изображений альбома (50...500 пкс)."),
            pair(" Коэффициент сжатия ", "Коэффициент сжатия Jpeg (0...100).") },
        Controls::Triples, parent)
    , m_files(this, colourPicturesFilter(), QStringLiteral("bmp"), 3)
{
    // Indices are zero-based, so index 0 (the level) keeps its field default of 45. The window
    // therefore opens with 45, 20, 100, 10, while the defaults button gives 45, 70, 80, 20.
    for (auto [index, value] : { std::pair { 1, 20 }, std::pair { 2, 100 }, std::pair { 3, 10 } })
        setValue(index, value);

    auto* settings = named(new QGroupBox(QStringLiteral(" Настройка изображений "), this), "GroupBox5");
    m_auto = named(new QCheckBox(QStringLiteral("Автоконтраст"), settings), "CBAuto",
        QStringLiteral("Автоматическая настройка контраста каждого изображения."));
    m_auto->setChecked(true);
    m_autoLevel = named(new QCheckBox(QStringLiteral("Авто уровень"), settings), "CBAutoLevel",
        QStringLiteral("Уровень распознавания каждого изображения по его гистограмме яркости."));
    m_autoMethod = named(
        new QComboBox(settings), "CBAutoMethod", QStringLiteral("Способ выбора уровня по гистограмме яркости."));
    // Each item's data is the method's enum value as an int; completeParams reads it back from
    // currentData().
    for (sift::AutoThresholdMethod m :
        { sift::AutoThresholdMethod::Otsu, sift::AutoThresholdMethod::Triangle, sift::AutoThresholdMethod::Valley })
        m_autoMethod->addItem(QString::fromUtf8(sift::autoThresholdMethodTitle(m)), int(m));
    auto* settingsColumn = new QVBoxLayout(settings);
    settingsColumn->addWidget(m_auto);
    settingsColumn->addWidget(m_autoLevel);
    settingsColumn->addWidget(m_autoMethod);
    // While auto level is on, the level triple is disabled and the method box is enabled. Calling
    // this once now matches the unchecked box: the level is editable and the method box is off.
    const auto enableLevel = [this] {
        triple(0)->setEnabled(!m_autoLevel->isChecked());
        m_autoMethod->setEnabled(m_autoLevel->isChecked());
    };
    connect(m_autoLevel, &QCheckBox::toggled, this, enableLevel);
    enableLevel();

    auto* format = named(new QGroupBox(QStringLiteral(" Формат "), this), "GroupBox6");
    m_bmp = named(new QRadioButton(QStringLiteral("BMP"), format), "RBbmp");
    m_jpeg = named(new QRadioButton(QStringLiteral("JPEG"), format), "RBjpg");
    m_jpeg->setChecked(true);
    auto* formatLayout = new QHBoxLayout(format);
    formatLayout->addWidget(m_bmp);
    formatLayout->addWidget(m_jpeg);

    auto* saving = named(new QGroupBox(QStringLiteral(" Сохранение "), this), "GroupBox7");
    m_filesOnly = named(new QRadioButton(QStringLiteral("Сохранять изображения в папке:"), saving), "RBfiles");
    m_folder = named(new QLineEdit(saving), "EA1", QStringLiteral("Папка для изображений альбома."));
    m_folderButton = named(new QToolButton(saving), "SB1", QStringLiteral("Выбрать папку."));
    m_html = named(new QRadioButton(QStringLiteral("Создать альбом HTML"), saving), "RBhtml");
    m_html->setChecked(true);
    m_page = named(new QLineEdit(saving), "EA2", QStringLiteral("Файл альбома HTML."));
    m_pageButton = named(new QToolButton(saving), "SB2", QStringLiteral("Выбрать файл альбома."));
    m_view = named(new QCheckBox(QStringLiteral("Открыть в ассоциированной программе"), saving), "CBView");
    m_view->setChecked(true);
    for (QToolButton* b : { m_folderButton, m_pageButton })
        b->setIcon(toolIcon(ToolIcon::Open));
    auto* savingLayout = new QGridLayout(saving);
    savingLayout->addWidget(m_filesOnly, 0, 0, 1, 2);
    savingLayout->addWidget(m_folder, 1, 0);
    savingLayout->addWidget(m_folderButton, 1, 1);
    savingLayout->addWidget(m_html, 2, 0, 1, 2);
    savingLayout->addWidget(m_page, 3, 0);
    savingLayout->addWidget(m_pageButton, 3, 1);
    savingLayout->addWidget(m_view, 4, 0, 1, 2);
    m_folder->setMinimumWidth(260);

    // The format and layout choices enable what goes with them; also when a stored choice is restored.
    for (QRadioButton* b : { m_bmp, m_jpeg, m_filesOnly, m_html })
        connect(b, &QRadioButton::toggled, this, [this] { enableChoices(); });
    // Run once so that the opening choice (JPEG, HTML page) starts with compression and the page
    // controls enabled and the folder controls disabled.
    enableChoices();
    connect(m_folderButton, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Выберите папку:"));
        // An empty result means the dialog was cancelled, so the folder text stays as it was.
        if (!folder.isEmpty())
            m_folder->setText(QDir::toNativeSeparators(folder));
    });
    connect(m_pageButton, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), QStringLiteral("album.html"),
            QStringLiteral("Веб страница (*.html, *.htm) (*.html *.htm)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("html"));
        // The default suffix appends ".html" to a name typed without one; a cancelled dialog
        // leaves the page edit unchanged.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            m_page->setText(dialog.selectedFiles().first());
    });

    // The window stays centred on the main window instead of moving to a stored place.
    setRestoresPosition(false);
    // CBAutoLevel and CBAutoMethod are not in this list, so they are not stored in the "album"
    // section. The compression group is passed right after the format group it depends on.
    finishFields(QStringLiteral("album"),
        { QStringLiteral("CBAuto.Checked"), QStringLiteral("CBView.Checked"), QStringLiteral("CBView.Enabled"),
            QStringLiteral("E1.Text"), QStringLiteral("E2.Text"), QStringLiteral("E3.Text"), QStringLiteral("E4.Text"),
            QStringLiteral("EA1.Text"), QStringLiteral("EA2.Text"), QStringLiteral("EA1.Enabled"),
            QStringLiteral("EA2.Enabled"), QStringLiteral("RBbmp.Checked"), QStringLiteral("RBfiles.Checked"),
            QStringLiteral("RBhtml.Checked"), QStringLiteral("RBjpg.Checked"), QStringLiteral("SB1.Enabled"),
            QStringLiteral("SB2.Enabled"), QStringLiteral("UD1.Position"), QStringLiteral("UD2.Position"),
            QStringLiteral("UD3.Position"), QStringLiteral("UD4.Position") },
        { settings, fieldGroups()[0], fieldGroups()[1], fieldGroups()[2], format, fieldGroups()[3], saving });
}

AlbumWindow::~AlbumWindow() = default;

bool AlbumWindow::chooseFiles()
{
    // A cancelled open dialog returns false and leaves the current folder as it was.
    if (!m_files.choose())
        return false;
    const std::vector<std::string> paths = m_files.paths();
    // The folder of the first file becomes the current folder, which run() later passes to the
    // engine as the album's folder.
    QDir::setCurrent(QFileInfo(QFile::decodeName(paths.front().c_str())).absolutePath());
    return true;
}

void AlbumWindow::enableChoices()
{
    const bool jpeg = m_jpeg->isChecked();
    // Only the edit and up-down of the compression triple (index 3) follow the JPEG choice.
    triple(3)->E()->setEnabled(jpeg);
    triple(3)->UD()->setEnabled(jpeg);
    const bool html = m_html->isChecked();
    for (QWidget* w : { static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_folderButton) })
        w->setEnabled(!html);
    for (QWidget* w :
        { static_cast<QWidget*>(m_page), static_cast<QWidget*>(m_pageButton), static_cast<QWidget*>(m_view) })
        w->setEnabled(html);
}

void AlbumWindow::restoreDefaults()
{
    // The base resets the four number fields to their field defaults, 45, 70, 80 and 20.
    ParamsWindow::restoreDefaults();
    m_auto->setChecked(true);
    m_autoLevel->setChecked(false);
    m_jpeg->setChecked(true);
    m_html->setChecked(true);
    m_view->setChecked(true);
    m_folder->clear();
    m_page->clear();
    // The toggled handlers only fire when a button's state changes. If JPEG and HTML were already
    // checked, this explicit call is what brings the enabled states back in line.
    enableChoices();
}

void AlbumWindow::completeParams(sift::AlbumParams& params) const
{
    params.autoContrast = m_auto->isChecked();
    // With auto level off, autoMethod is left as the params came. run() then tests it as unset,
    // and the level comes from the triple.
    if (m_autoLevel->isChecked())
        params.autoMethod = sift::AutoThresholdMethod(m_autoMethod->currentData().toInt());
    params.format = m_bmp->isChecked() ? sift::AlbumFormat::Bmp : sift::AlbumFormat::Jpeg;
    params.html = m_html->isChecked();
    params.folder = QFile::encodeName(m_folder->text()).toStdString();
    params.htmlFile = QFile::encodeName(m_page->text()).toStdString();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The width of the primary screen, or 1024 when there is no screen.
    params.desktopWidth = screen ? screen->geometry().width() : 1024;
}

// runOverFiles is called with tableRun false, so the results table and its grid are not touched.
void AlbumWindow::run(const sift::AlbumParams& params)
{
    const QString caption = QString::fromUtf8(sift::kAlbumCaption);
    sift::AlbumRunResult result;
    // This lambda runs on the window's thread; only the engine call given to runner().run goes to
    // the worker. The engine reports each file through the counter, which shows " Файл: n/N".
    runOverFiles(false, [&](sift::Progress& progress, const sift::FileCounter& counter) {
        const std::vector<std::string> paths = m_files.paths();
        sift::StopToken token; // Esc reaches the run through the progress
        // An exception thrown by the engine is turned into the result by failedOnException, so the
        // code below always has a result to read.
        result = failedOnException<sift::AlbumRunResult>([&] {
            const std::string folder = QFile::encodeName(QDir::currentPath()).toStdString();
            return m_ws.runner().run(progress, [&](sift::Progress& worker) {
                return sift::runAlbum(
                    paths, params, folder, m_files.workers(sift::batchWorkingBytes(paths)), token, worker, counter);
            });
        });
        // Panel 3 gets one entry per file with a level result. For example, levels 128 and none
        // for a.bmp and c.bmp give " Уровень (<method>): a.bmp 128, c.bmp не найден".
        if (params.autoMethod && !result.levels.empty()) {
            QStringList parts;
            for (const sift::BatchFileLevel& l : result.levels)
                parts << QStringLiteral("%1 %2").arg(QFileInfo(QFile::decodeName(paths[l.file].c_str())).fileName(),
                    l.level ? QString::number(*l.level) : QStringLiteral("не найден"));
            m_main.panel(3)->setText(
                QStringLiteral(" Уровень (%1): %2").arg(m_autoMethod->currentText(), parts.join(QStringLiteral(", "))));
        }
    });
    // Each engine message gets its own box; a Failed outcome then adds the error box.
    for (const std::string& message : result.messages)
        widgets::Messages::info(caption, QString::fromStdString(message));
    if (result.outcome == sift::BatchOutcome::Failed)
        widgets::Messages::error(caption, QString::fromStdString(result.error));
    // The page is opened only when the engine named one, the HTML choice is on and CBView is
    // checked. If no program opens it, a box says so.
    if (!result.htmlFile.empty() && params.html && m_view->isChecked()
        && !QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(result.htmlFile.c_str()))))
        widgets::Messages::info(caption, QStringLiteral("Нет ассоциированной программы."));
}

void AlbumWindow::whenClosed()
{
    // Runs once, after the dialog is done, to refresh the memory display of the main window.
    m_main.showMemoryStatus();
}

} // namespace siftlab
