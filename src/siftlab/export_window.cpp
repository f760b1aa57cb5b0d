/*
 * Implements the export dialog. The constructor builds the format list and the locale and kind
 * radio groups, then registers their states with a FormStorage under "export". OK runs confirm,
 * which picks a target: a path from the save dialog, or a new temporary file. writeFile then
 * streams the results window's table through writeExport into a file that is replaced atomically,
 * and ExportProgress drives the main window's progress bar meanwhile. A temporary file is
 * afterwards handed to its associated program. Every path through confirm ends in accept, so the
 * dialog closes even after a failure or a cancelled file dialog.
 */
#include "export_window.h"

#include "picture_dialog.h"
#include "program_launcher.h"
#include "results_table_model.h"
#include "results_window.h"
#include "source_folder.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "widgets/whole_title.h"
#include "workspace.h"

#include "base/atomic_file.h"
#include "output/export_temp_file.h"
#include "output/export_writer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace siftlab {

namespace {

// Caption of the error and information boxes this dialog raises.
const QString kCaption = QStringLiteral("Экспорт");

// The main window's progress bar during an export: maximum the row count, position the row
// just written; no percentage, no event processing (the export runs straight through).
class ExportProgress : public sift::Progress {
public:
    explicit ExportProgress(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void begin(long max) override
    {
        // The lower clamp keeps an empty table from giving a 0..0 range, which QProgressBar shows
        // as a busy indicator: a max of 0 gives 0..1. The upper clamp fits the long count into the
        // int that setRange takes.
        m_bar->setRange(0, int(std::clamp(max, 1L, long(INT_MAX))));
        m_bar->setValue(0);
    }
    bool step(long position) override
    {
        // The position is clamped into the current range. Returning true never asks the export to
        // stop.
        m_bar->setValue(int(std::clamp(position, 0L, long(m_bar->maximum()))));
        return true;
    }
    // Leaves the bar empty once the export finishes.
    void end() override { m_bar->setValue(0); }

private:
    QProgressBar* m_bar;
};

// The screen's logical pixels per inch, which the RTF cell edges are computed from.
int screenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no primary screen. A logical DPI of 120.0 gives 120.
    return screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}

QRadioButton* radio(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    // The object name is what the property names given to FormStorage start with, such as
    // "RBOpen.Checked".
    button->setObjectName(name);
    return button;
}

} // namespace

ExportWindow::ExportWindow(ToolHost& main, QWidget* parent)
    : QDialog(parent)
    , m_main(main)
{
    setObjectName(QStringLiteral("ExForm"));
    setWindowTitle(QStringLiteral(" Экспорт результатов ситоскопии"));
    // With CustomizeWindowHint only the title and the close button are shown, without minimize,
    // maximize or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_formatGroup = new QGroupBox(QStringLiteral(" Выберите формат данных из списка "), this);
    m_formatGroup->setObjectName(QStringLiteral("GroupBox1"));
    // Lets the group box itself take focus, so that formatChosen can move focus onto it.
    m_formatGroup->setFocusPolicy(Qt::StrongFocus);
    m_format = new QComboBox(m_formatGroup);
    m_format->setObjectName(QStringLiteral("CBFormat"));
    // The item index is cast to sift::ExportFormat in confirm, so these five items must stay in
    // that enum's order, at indices 0 to 4.
    m_format->addItems({ QStringLiteral("Формат обмена данными (Data Interchange Format) - *.dif"),
        QStringLiteral("Текст в формате RTF (Rich Text Format) - *.rtf"),
        QStringLiteral("Текстовый файл (с разделителями табуляции) - *.txt"),
        QStringLiteral("Форматированный текст (разделитель - пробел) - *.prn"),
        QStringLiteral("Таблица CSV (UTF-8, с заголовками столбцов) - *.csv") });
    m_format->setCurrentIndex(0);
    (new QVBoxLayout(m_formatGroup))->addWidget(m_format);

    auto* localeGroup = new QGroupBox(QStringLiteral(" Региональный стандарт "), this);
    localeGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_rus = radio(
        QStringLiteral("RBRus"), QStringLiteral("Русский - разделитель целой и дробной части \",\""), localeGroup);
    m_eng = radio(
        QStringLiteral("RBEng"), QStringLiteral("Английский - разделитель целой и дробной части \".\""), localeGroup);
    // The default is the decimal comma.
    m_rus->setChecked(true);
    auto* localeLayout = new QVBoxLayout(localeGroup);
    localeLayout->addWidget(m_rus);
    localeLayout->addWidget(m_eng);

    auto* kindGroup = new QGroupBox(QStringLiteral(" Вид экспорта "), this);
    kindGroup->setObjectName(QStringLiteral("GroupBox3"));
    m_open = radio(QStringLiteral("RBOpen"), QStringLiteral("Открыть в ассоциированной программе"), kindGroup);
    m_file = radio(QStringLiteral("RBFile"), QStringLiteral("Сохранить в файл"), kindGroup);
    // The default is opening the file in its associated program rather than saving it.
    m_open->setChecked(true);
    auto* kindLayout = new QVBoxLayout(kindGroup);
    kindLayout->addWidget(m_open);
    kindLayout->addWidget(m_file);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_formatGroup);
    layout->addWidget(localeGroup);
    layout->addWidget(kindGroup);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires only on a user's choice, not when setCurrentIndex is called in code.
    connect(m_format, &QComboBox::activated, this, &ExportWindow::formatChosen);
    connect(m_ok, &QPushButton::clicked, this, &ExportWindow::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &ExportWindow::cancel);

    // Created after the widgets whose object names its property list refers to.
    m_storage = std::make_unique<widgets::FormStorage>(this, QStringLiteral("export"));
    m_storage->addProperties({ QStringLiteral("CBFormat.ItemIndex"), QStringLiteral("RBOpen.Checked"),
        QStringLiteral("RBFile.Checked"), QStringLiteral("RBEng.Checked"), QStringLiteral("RBRus.Checked") });
}

ExportWindow::~ExportWindow() = default;

void ExportWindow::formatChosen()
{
    m_formatGroup->setFocus();
}

void ExportWindow::cancel()
{
    // No export happens, and m_exportedFile keeps whatever the previous OK set.
    m_storage->cancelDialog();
}

void ExportWindow::confirm()
{
    // Cleared first, so that every path below that writes nothing leaves exportedFile() empty.
    m_exportedFile.clear();
    // Guards against index -1 (no selection), which becomes 0, the DIF format, and against
    // anything beyond the five items.
    const int format = std::clamp(m_format->currentIndex(), 0, 4);
    const bool decimalComma = m_rus->isChecked();
    const bool save = m_file->isChecked();
    // Used both as the default suffix of the save dialog and as the temporary file's extension.
    const QString extension = QString::fromStdString(sift::exportExtension(sift::ExportFormat(format)));

    QString fileName;
    if (save) {
        PictureDialog dialog(PictureDialog::Mode::Save, QStringLiteral("SaveDialog1"),
            QString::fromStdString(sift::exportFilter(sift::ExportFormat(format))), extension, 1, this);
        // Beside the source picture; the program's folder when there is none.
        const QString folder = sourcePictureFolder(m_main.workspace());
        dialog.setDirectory(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
        // When the file dialog is cancelled, the export dialog still closes and nothing is
        // written.
        if (!dialog.execute()) {
            accept();
            return;
        }
        // Redraws the dialog where the file dialog covered it before the write, which runs
        // straight through without processing events.
        repaint();
        fileName = dialog.fileName();
    } else {
        try {
            // The temporary folder's name is converted with encodeName into the local 8-bit form
            // for std::filesystem. A failure to create the file surfaces as std::system_error,
            // shows an error box and closes the dialog.
            const std::filesystem::path path = sift::createExportTempFile(
                QFile::encodeName(QDir::tempPath()).toStdString(), extension.toStdString());
            fileName = QFile::decodeName(path.c_str());
        } catch (const std::system_error& e) {
            widgets::Messages::error(kCaption, QString::fromLocal8Bit(e.what()));
            accept();
            return;
        }
    }

    // m_exportedFile is set only when writing succeeds. In open mode a failed launch only shows an
    // information box, and the written file is still recorded.
    if (writeFile(fileName, format, decimalComma)) {
        m_exportedFile = fileName;
        if (!save && !ProgramLauncher::openWithAssociatedProgram(fileName))
            widgets::Messages::info(kCaption, QStringLiteral("Нет ассоциированной программы."));
    }
    accept();
}

bool ExportWindow::writeFile(const QString& fileName, int format, bool decimalComma)
{
    sift::ExportOptions options;
    options.unitsArePixels = m_main.workspace().UnitsArePixels;
    options.decimalComma = decimalComma;
    options.screenPpi = screenPixelsPerInch();

    ExportProgress progress(m_main.progressBar());
    // The export replaces the file whole or not at all.
    try {
        // Exceptions thrown by writeExport inside the callback end up in the same catch as errors
        // from replacing the file.
        sift::writeFileAtomically(QFile::encodeName(fileName).toStdString(), [&](std::ostream& out) {
            sift::writeExport(
                out, m_main.workspace().resultsWindow->model().table(), sift::ExportFormat(format), options, progress);
        });
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void ExportWindow::showEvent(QShowEvent* event)
{
    // The base handler runs first. Focus then goes to OK.
    QDialog::showEvent(event);
    m_ok->setFocus();
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

} // namespace siftlab
