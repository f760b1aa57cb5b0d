/*
 * Builds the scan options dialog in code: a driver group, a mode and resolution group, a
 * scan-to-file group and a button row. Each control gets an object name and a hint, and the
 * constructor sets the designed values before the form storage registers the stored properties by
 * object name. loadStoredOptions and showing the dialog bring in the stored state, and the getters
 * read straight from the controls. The file name edit and its browse button are enabled together
 * from CBFile; only the edit's state is stored, so the button is set from the edit after every
 * restore and on show. OK only accepts, and Cancel goes through the storage's cancelDialog.
 */
#include "scan_options_window.h"

#include "toolbar_icons.h"
#include "widgets/form_storage.h"
#include "widgets/whole_title.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace siftlab {

namespace {

// Gives the widget its object name and the same text as tooltip and status tip, then returns it
// with its own type so creation and naming fit in one expression.
template <typename W> W* named(W* widget, const char* name, const QString& hint)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
    return widget;
}

} // namespace

double ScanOptionsWindow::resolutionOfEntry(int entry)
{
    // The order matches the CBDpi list: entry 2 gives 600, while entry 4 (the scanner's own) or
    // any index out of range gives 0.
    static const double kResolutions[] = { 2400.0, 1200.0, 600.0, 300.0 };
    return entry >= 0 && entry < 4 ? kResolutions[entry] : 0.0;
}

ScanOptionsWindow::ScanOptionsWindow(std::function<void()> chooseScanner, QWidget* parent)
    : QDialog(parent)
    , m_chooseScanner(std::move(chooseScanner))
{
    setObjectName(QStringLiteral("SOForm"));
    setWindowTitle(QStringLiteral(" Параметры сканирования"));
    setToolTip(QStringLiteral("Параметры сканирования."));
    // Only a title and a close button, with no other title bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* driver = new QGroupBox(QStringLiteral(" TWAIN-драйвер сканера "), this);
    m_select = named(new QPushButton(QStringLiteral("Выбрать устройство..."), driver), "BSelect",
        QStringLiteral("Выбрать TWAIN-драйвер устройства ввода изображений."));
    m_dialog = named(new QCheckBox(QStringLiteral("Показывать диалог TWAIN-драйвера сканера"), driver), "CBDialog",
        QStringLiteral("Показывать диалог TWAIN-драйвера сканера."));
    m_dialog->setChecked(true);
    m_progress = named(new QCheckBox(QStringLiteral("Показывать индикатор загрузки изображения"), driver), "CBProgress",
        QStringLiteral("Показывать индикатор загрузки изображения."));
    m_progress->setChecked(true);
    auto* driverLayout = new QVBoxLayout(driver);
    driverLayout->addWidget(m_select, 0, Qt::AlignLeft);
    driverLayout->addWidget(m_dialog);
    driverLayout->addWidget(m_progress);

    m_modeGroup = new QGroupBox(QStringLiteral(" Параметры сканирования "), this);
    // The group can hold keyboard focus, which listChosen gives it after a choice in either list.
    m_modeGroup->setFocusPolicy(Qt::StrongFocus);
    m_mode = named(new QComboBox(m_modeGroup), "CBMode", QStringLiteral("Выбрать режим сканирования (глубина цвета)."));
    m_mode->addItems(
        { QStringLiteral("Чёрно-белое изображение (1 бит)"), QStringLiteral("Цветное с палитрой 256 цветов (8 бит)"),
            QStringLiteral("Цветное изображение (24 бита)"), QStringLiteral("Определить в диалоге сканера...") });
    // The initial mode is the last entry, which leaves the depth to the scanner's dialog.
    m_mode->setCurrentIndex(kModeFromScanner);
    m_dpi = named(new QComboBox(m_modeGroup), "CBDpi", QStringLiteral("Выбрать разрешающюю способность сканера."));
    m_dpi->addItems({ QStringLiteral("2400 dpi (точек на дюйм)"), QStringLiteral("1200 dpi (точек на дюйм)"),
        QStringLiteral("600 dpi (точек на дюйм)"), QStringLiteral("300 dpi (точек на дюйм)"),
        QStringLiteral("Определить в диалоге сканера...") });
    m_dpi->setCurrentIndex(kDpiFromScanner);
    auto* modeLayout = new QGridLayout(m_modeGroup);
    modeLayout->addWidget(new QLabel(QStringLiteral("Режим сканирования:"), m_modeGroup), 0, 0);
    modeLayout->addWidget(m_mode, 0, 1);
    modeLayout->addWidget(new QLabel(QStringLiteral("Разрешение:"), m_modeGroup), 1, 0);
    modeLayout->addWidget(m_dpi, 1, 1);

    auto* extra = new QGroupBox(QStringLiteral(" Дополнительно "), this);
    m_file = named(new QCheckBox(QStringLiteral("Сканировать в файл"), extra), "CBFile",
        QStringLiteral("Автоматически сохранять полученное изображение в файл."));
    m_fileName = named(new QLineEdit(extra), "EFile", QStringLiteral("Путь и имя файла для автосохранения."));
    // The edit and its button start disabled, matching the unchecked CBFile.
    m_fileName->setEnabled(false);
    m_browse = named(new QToolButton(extra), "BFile", QStringLiteral("Выбрать файл..."));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setEnabled(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    auto* extraLayout = new QVBoxLayout(extra);
    extraLayout->addWidget(m_file);
    extraLayout->addLayout(fileRow);

    m_default = named(new QToolButton(this), "SBDefault", QStringLiteral("Установить значения по умолчанию."));
    m_default->setIcon(toolIcon(ToolIcon::Defaults));
    m_default->setIconSize(QSize(20, 20));
    m_ok = named(new QPushButton(QStringLiteral("OK"), this), "BtnOK",
        QStringLiteral("Сохранить текущие параметры и закрыть окно."));
    m_ok->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Отмена"), this), "BtnCancel",
        QStringLiteral("Не сохранять параметры и закрыть окно."));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_default);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(driver);
    layout->addWidget(m_modeGroup);
    layout->addWidget(extra);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_file, &QCheckBox::clicked, this, &ScanOptionsWindow::scanToFileClicked);
    connect(m_browse, &QToolButton::clicked, this, &ScanOptionsWindow::chooseFile);
    connect(m_select, &QPushButton::clicked, this, &ScanOptionsWindow::chooseScanner);
    connect(m_default, &QToolButton::clicked, this, &ScanOptionsWindow::restoreDefaults);
    // activated is emitted only for a user's choice, not for setCurrentIndex, so restoreDefaults
    // and restoring stored values never move the focus.
    connect(m_mode, &QComboBox::activated, this, &ScanOptionsWindow::listChosen);
    connect(m_dpi, &QComboBox::activated, this, &ScanOptionsWindow::listChosen);
    // OK only accepts the dialog; it writes nothing to the section itself.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &ScanOptionsWindow::cancel);

    // Each registered property pairs an object name set above with a property, so the storage is
    // made after every control is named.
    m_storage = std::make_unique<widgets::FormStorage>(this, QStringLiteral("scan options"));
    m_storage->addProperties({ QStringLiteral("CBDpi.ItemIndex"), QStringLiteral("CBFile.Checked"),
        QStringLiteral("CBMode.ItemIndex"), QStringLiteral("EFile.Enabled"), QStringLiteral("CBDialog.Checked"),
        QStringLiteral("CBProgress.Checked"), QStringLiteral("EFile.Text") });
}

ScanOptionsWindow::~ScanOptionsWindow() = default;

void ScanOptionsWindow::loadStoredOptions()
{
    m_storage->restore();
    // EFile.Enabled is stored but the browse button is not, so the button follows the edit after
    // each restore.
    m_browse->setEnabled(m_fileName->isEnabled());
}

int ScanOptionsWindow::modeEntry() const
{
    return m_mode->currentIndex();
}

int ScanOptionsWindow::dpiEntry() const
{
    return m_dpi->currentIndex();
}

bool ScanOptionsWindow::showScannerDialog() const
{
    return m_dialog->isChecked();
}

bool ScanOptionsWindow::showProgress() const
{
    return m_progress->isChecked();
}

bool ScanOptionsWindow::scanToFile() const
{
    return m_file->isChecked();
}

QString ScanOptionsWindow::fileName() const
{
    return m_fileName->text();
}

void ScanOptionsWindow::scanToFileClicked()
{
    // The check box's new state drives both controls, so they are always enabled or disabled
    // together.
    m_browse->setEnabled(m_file->isChecked());
    m_fileName->setEnabled(m_file->isChecked());
}

void ScanOptionsWindow::chooseFile()
{
    // The file need not exist: it is the name the next scans are written to.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Выбрать/Создать"), m_fileName->text(),
        QStringLiteral("Точечный рисунок (*.bmp)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    // The default extension: a name without one gets ".bmp".
    m_fileName->setText(QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".bmp") : chosen);
}

void ScanOptionsWindow::chooseScanner()
{
    // Without a callback BSelect does nothing.
    if (!m_chooseScanner)
        return;
    m_chooseScanner();
    // The scanner choice can leave another window on top, so the dialog is raised and activated
    // again.
    raise();
    activateWindow();
}

void ScanOptionsWindow::restoreDefaults()
{
    // The same values the constructor gives, with the file name emptied as well.
    m_dialog->setChecked(true);
    m_progress->setChecked(true);
    m_dpi->setCurrentIndex(kDpiFromScanner);
    m_mode->setCurrentIndex(kModeFromScanner);
    m_file->setChecked(false);
    m_fileName->clear();
    m_fileName->setEnabled(false);
    m_browse->setEnabled(false);
}

void ScanOptionsWindow::listChosen()
{
    // Takes the focus off the list just used.
    m_modeGroup->setFocus();
}

void ScanOptionsWindow::cancel()
{
    m_storage->cancelDialog();
}

void ScanOptionsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The file button follows the stored state of the file name edit.
    m_browse->setEnabled(m_fileName->isEnabled());
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

} // namespace siftlab
