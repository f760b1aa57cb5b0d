/*
 * Builds the JPEG save dialog: one number triple holding the compression ratio 0 ... 100 (default
 * 10), a defaults button, OK and Cancel. OK only accepts, and the caller reads ratio() afterwards.
 * The FormStorage created last keeps the triple's three properties in section "jpg". Its names
 * TB2.Position, UD2.Position and E2.Text go with setup.number 2.
 */
#include "jpeg_quality_window.h"

#include "toolbar_icons.h"
#include "widgets/form_storage.h"
#include "widgets/number_triple.h"
#include "widgets/whole_title.h"
#include "workspace.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace siftlab {

JpegQualityWindow::JpegQualityWindow(Workspace& workspace, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JpgForm"));
    setWindowTitle(QStringLiteral(" Сохранение Jpeg файла"));
    setToolTip(QStringLiteral("Параметры сохранения файла в формате Jpeg"));
    // Title and close button only, so there is no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(QStringLiteral(" Коэффициент сжатия"), this);
    group->setObjectName(QStringLiteral("GroupBox2"));
    widgets::NumberTriple::Setup setup;
    setup.number = 2;
    setup.minimum = 0;
    setup.maximum = 100;
    // Default 10, the same value restoreDefaults sets.
    setup.value = 10;
    setup.maxLength = 4;
    setup.pageStep = 10;
    setup.hint = QStringLiteral("Установить коэффициент сжатия изображения (0...100).");
    m_triple = new widgets::NumberTriple(setup, &workspace.UpDownDriving, &workspace.TrackBarDriving, group);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_triple);

    m_default = new QToolButton(this);
    m_default->setObjectName(QStringLiteral("SBDefault"));
    m_default->setIcon(toolIcon(ToolIcon::Defaults));
    m_default->setIconSize(QSize(20, 20));
    m_default->setToolTip(QStringLiteral("Установить значения по умолчанию."));
    m_default->setStatusTip(m_default->toolTip());
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setToolTip(QStringLiteral("Сохранить изображение используя текущие настройки."));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_cancel->setToolTip(QStringLiteral("Не сохранять изображение и закрыть окно. "));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_default);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    // The dialog takes the layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_default, &QToolButton::clicked, this, &JpegQualityWindow::restoreDefaults);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &JpegQualityWindow::cancel);

    // Created after every control it stores, so they all exist when the storage attaches to them.
    m_storage = std::make_unique<widgets::FormStorage>(this, QStringLiteral("jpg"));
    m_storage->addProperties(
        { QStringLiteral("TB2.Position"), QStringLiteral("UD2.Position"), QStringLiteral("E2.Text") });
}

JpegQualityWindow::~JpegQualityWindow() = default;

int JpegQualityWindow::ratio() const
{
    return m_triple->value();
}

void JpegQualityWindow::restoreDefaults()
{
    m_triple->setValue(10);
}

void JpegQualityWindow::cancel()
{
    // Closing and reloading the section are left to cancelDialog. Nothing here calls reject.
    m_storage->cancelDialog();
}

void JpegQualityWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time it is shown: the focus on OK, centred on the main window.
    m_ok->setFocus();
    // Without a parent the dialog stays where the window system placed it. With a parent it is
    // centred on the parent's top-level window, so a 400x100 dialog over a frame centred at
    // (800,450) moves to about (600,400).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

} // namespace siftlab
