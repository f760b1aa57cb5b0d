/*
 * Builds the display settings dialog: four colour boxes, a transparent-text box, a black/white
 * background pair and a start logo box, with defaults, OK and Cancel. A FormStorage on the options
 * section keeps these eight properties and restores them once in the constructor, after the
 * defaults are set. OK copies the colours, the transparent flag and whether black is checked into
 * the workspace's Display and accepts; the logo box is kept only by the storage. Cancel, Esc and
 * the title-bar close all go through the storage's cancelDialog.
 */
#include "display_options_window.h"

#include "toolbar_icons.h"
#include "widgets/colour_box.h"
#include "widgets/form_storage.h"
#include "widgets/whole_title.h"
#include "workspace.h"

#include "settings/display_options.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace siftlab {

namespace {

// The same text serves as tooltip and status-bar tip.
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

} // namespace

DisplayOptionsWindow::DisplayOptionsWindow(Workspace& workspace, QWidget* parent)
    : QDialog(parent)
    , m_ws(workspace)
{
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(QStringLiteral(" Настройки"));
    // CustomizeWindowHint with only the title and close hints leaves no other title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* colours = new QGroupBox(QStringLiteral(" Цвета "), this);
    colours->setObjectName(QStringLiteral("GroupBox1"));
    colours->setFocusPolicy(Qt::TabFocus);
    auto* grid = new QGridLayout(colours);
    struct Row {
        // A reference to the member pointer, so assigning row.box in the loop sets m_fill1,
        // m_fill2, m_line and m_text.
        widgets::ColourBox*& box;
        const char* name;
        const char* label;
        const char* hint;
    };
    const Row rows[] = {
        { m_fill1, "CFill1", "Цвет объектов (тёмный)", "Цвет заливки объектов (тёмный)." },
        { m_fill2, "CFill2", "Цвет объектов (светлый)", "Цвет заливки объектов (светлый)." },
        { m_line, "CLine", "Цвет линий", "Цвет линий." },
        { m_text, "CText", "Цвет текста", "Цвет линий." },
    };
    int r = 0;
    for (const Row& row : rows) {
        row.box = new widgets::ColourBox(colours);
        row.box->setObjectName(QString::fromLatin1(row.name));
        setHint(row.box, QString::fromUtf8(row.hint));
        auto* label = new QLabel(QString::fromUtf8(row.label), colours);
        label->setBuddy(row.box);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.box, r, 1);
        // The pointer is copied so the lambda does not refer to rows, a local array that is gone
        // once the constructor returns.
        widgets::ColourBox* box = row.box;
        connect(box, &widgets::ColourBox::selectedByUser, this, [this, box] { colourChosen(box); });
        ++r;
    }
    m_transparent = new QCheckBox(QStringLiteral("Прозрачный фон текста"), colours);
    m_transparent->setObjectName(QStringLiteral("BFon"));
    // The check box spans both columns below the colour rows.
    grid->addWidget(m_transparent, r, 0, 1, 2);

    auto* background = new QGroupBox(QStringLiteral(" Цвет фона исходного изображения "), this);
    background->setObjectName(QStringLiteral("GroupBox2"));
    setHint(background, QStringLiteral("Цвет фона исходного изображения для определения контуров."));
    m_black = new QRadioButton(QStringLiteral("Чёрный (яркость - 0)"), background);
    m_black->setObjectName(QStringLiteral("RBBlack"));
    m_white = new QRadioButton(QStringLiteral("Белый (яркость - 255)"), background);
    m_white->setObjectName(QStringLiteral("RBWhite"));
    for (QRadioButton* b : { m_black, m_white }) {
        // The two are kept apart by their click handlers, so that the stored pair is shown as it is.
        b->setAutoExclusive(false);
        // Both buttons reuse the group's hint, set just above.
        setHint(b, background->statusTip());
    }
    m_black->setChecked(true);
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->addWidget(m_black);
    backgroundLayout->addWidget(m_white);

    auto* general = new QGroupBox(QStringLiteral(" Общие "), this);
    general->setObjectName(QStringLiteral("GroupBox3"));
    m_logo = new QCheckBox(QStringLiteral("Показывать заставку при запуске программы"), general);
    m_logo->setObjectName(QStringLiteral("BLogo"));
    m_logo->setChecked(true);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(m_logo);

    m_default = new QToolButton(this);
    m_default->setObjectName(QStringLiteral("SBDefault"));
    m_default->setIcon(toolIcon(ToolIcon::Defaults));
    m_default->setIconSize(QSize(20, 20));
    setHint(m_default, QStringLiteral("Восстановить настройки по умолчанию."));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    setHint(m_ok, QStringLiteral("Сохранить настройки и закрыть окно."));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    setHint(m_cancel, QStringLiteral("Не сохранять настройки и закрыть окно."));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_default);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colours);
    layout->addWidget(background);
    layout->addWidget(general);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    // The dialog takes its content's size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The default colours; the stored ones follow.
    restoreDefaults();
    connect(m_black, &QRadioButton::clicked, this, &DisplayOptionsWindow::blackBackgroundChosen);
    connect(m_white, &QRadioButton::clicked, this, &DisplayOptionsWindow::whiteBackgroundChosen);
    connect(m_default, &QToolButton::clicked, this, &DisplayOptionsWindow::restoreDefaults);
    connect(m_ok, &QPushButton::clicked, this, &DisplayOptionsWindow::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &DisplayOptionsWindow::cancel);

    widgets::FormStorage::Options options;
    options.restoreOnShow = false; // read when the dialog is created
    // restoreOnShow is off, so restore is called explicitly below.
    m_storage = std::make_unique<widgets::FormStorage>(this, QString::fromLatin1(sift::kOptionsSection), options);
    m_storage->addProperties({ QStringLiteral("BLogo.Checked"), QStringLiteral("BFon.Checked"),
        QStringLiteral("RBBlack.Checked"), QStringLiteral("RBWhite.Checked"), QStringLiteral("CFill1.Selected"),
        QStringLiteral("CFill2.Selected"), QStringLiteral("CLine.Selected"), QStringLiteral("CText.Selected") });
    // Runs after restoreDefaults, so the stored values take the defaults' place.
    m_storage->restore();
    adjustSize();
    // Centres the dialog on the parent's top-level window.
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

DisplayOptionsWindow::~DisplayOptionsWindow() = default;

void DisplayOptionsWindow::colourChosen(widgets::ColourBox* box)
{
    // Moves focus off the colour box to its group box, which was given Tab focus.
    if (QWidget* group = box->parentWidget())
        group->setFocus();
}

void DisplayOptionsWindow::blackBackgroundChosen()
{
    // With auto-exclusivity off, the other button is unchecked here by hand.
    m_black->setChecked(true);
    m_white->setChecked(false);
}

void DisplayOptionsWindow::whiteBackgroundChosen()
{
    m_white->setChecked(true);
    m_black->setChecked(false);
}

void DisplayOptionsWindow::restoreDefaults()
{
    // Changes only the controls; m_ws.Display is untouched until OK.
    const sift::DisplayOptions defaults;
    m_fill1->setSelected(defaults.darkFillColour);
    m_fill2->setSelected(defaults.lightFillColour);
    m_line->setSelected(defaults.lineColour);
    m_logo->setChecked(true);
    m_transparent->setChecked(false);
    m_text->setSelected(defaults.textColour);
    m_black->setChecked(true);
    m_white->setChecked(false);
}

void DisplayOptionsWindow::confirm()
{
    m_ws.Display.darkFillColour = m_fill1->selected();
    m_ws.Display.lightFillColour = m_fill2->selected();
    m_ws.Display.lineColour = m_line->selected();
    m_ws.Display.textColour = m_text->selected();
    m_ws.Display.transparentText = m_transparent->isChecked();
    // backgroundIsBlack follows m_black alone; any state with it unchecked counts as not black.
    m_ws.Display.backgroundIsBlack = m_black->isChecked();
    accept();
}

void DisplayOptionsWindow::cancel()
{
    // Cancel hands closing to the storage rather than calling reject directly.
    m_storage->cancelDialog();
}

void DisplayOptionsWindow::closeEvent(QCloseEvent* event)
{
    // Closing the dialog by the window system is Cancel.
    event->ignore();
    // The event is ignored so the window system does not close the dialog itself; a visible dialog
    // goes through cancel, and a hidden one does nothing.
    if (isVisible())
        cancel();
}

void DisplayOptionsWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc is handled here instead of by QDialog's default, so it takes the same path as the Cancel
    // button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace siftlab
