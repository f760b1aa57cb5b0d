/*
 * Builds the units dialog: two radio buttons choose pixels or millimetres, and an edit paired with
 * an up-down chooses the decimal places within 1 to 10. The edit is the up-down's buddy, so the
 * up-down writes its position into it, and the textEdited handler pushes typed numbers back into
 * the up-down. The two normally agree, but places() still prefers the edit's text. OK and Cancel
 * end the dialog through accept and reject, and the caller then reads pixelsChosen() and places().
 */
#include "units_window.h"

#include "widgets/up_down.h"
#include "widgets/whole_title.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace siftlab {

namespace {

// The bounds of the decimal places, shared by the up-down's range, the typing handler and the
// clipping in places().
constexpr int kMinPlaces = 1;
constexpr int kMaxPlaces = 10;

// Puts the same text in the tooltip and in the status-bar tip.
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

} // namespace

UnitsWindow::UnitsWindow(QWidget* parent)
    : QDialog(parent)
    , m_pix(new QRadioButton(QStringLiteral("Пиксели (пкс)"), this))
    , m_mm(new QRadioButton(QStringLiteral("Миллиметры (мм)"), this))
    , m_edit(new QLineEdit(this))
    , m_upDown(new widgets::UpDown(this))
    , m_label(new QLabel(QStringLiteral("Округление дробной части"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("UnityForm"));
    setWindowTitle(QStringLiteral(" Единицы измерения"));
    setHint(this, QStringLiteral("Единицы измерения"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_pix->setObjectName(QStringLiteral("RBpix"));
    setHint(m_pix, QStringLiteral("Единицы измерения - пиксели (пкс)."));
    m_pix->setChecked(true);
    m_mm->setObjectName(QStringLiteral("RBmm"));
    setHint(m_mm, QStringLiteral("Единицы измерения - миллиметры (мм)."));

    const QString placesHint = QStringLiteral("Установить количество знаков дробной части.");
    m_edit->setObjectName(QStringLiteral("E1"));
    // Two characters with the digit-only validator admit an empty edit or 0 to 99. Values outside
    // 1 to 10 are not rejected here: the handler ignores them and places() clips them.
    m_edit->setMaxLength(2);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("888")) + 14);
    setHint(m_edit, placesHint);
    m_upDown->setObjectName(QStringLiteral("UDmm"));
    m_upDown->setRange(kMinPlaces, kMaxPlaces);
    m_upDown->setPosition(4);
    m_upDown->setBuddy(m_edit);
    setHint(m_upDown, placesHint);
    m_label->setObjectName(QStringLiteral("STmm"));

    m_ok->setObjectName(QStringLiteral("BtnOK"));
    setHint(m_ok, QStringLiteral("Выполнить перевод единиц измерения и закрыть окно."));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    setHint(m_cancel, QStringLiteral("Закрыть окно не выполняя перевод единиц измерения."));

    auto* places = new QHBoxLayout;
    places->setSpacing(0);
    places->addWidget(m_edit);
    places->addWidget(m_upDown);
    places->addSpacing(8);
    places->addWidget(m_label);
    places->addStretch(1);

    auto* units = new QVBoxLayout;
    units->addWidget(m_pix);
    units->addWidget(m_mm);
    units->addSpacing(6);
    units->addLayout(places);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(units);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    widgets::keepTitleWhole(this, layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A number typed into the edit moves the up-down as soon as it is in range.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int n = text.toInt(&ok);
        // For example, typing 7 moves the up-down to 7, while typing 12 or 0 leaves it where it
        // was. A value that already matches the position is not set again.
        if (ok && n >= kMinPlaces && n <= kMaxPlaces && n != m_upDown->position())
            m_upDown->setPosition(n);
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only one button is checked explicitly; the radio buttons are auto-exclusive by default and share
// this parent, so the other one unchecks.
void UnitsWindow::setUnitsArePixels(bool pixels)
{
    (pixels ? m_pix : m_mm)->setChecked(true);
    m_upDown->setEnabled(pixels);
    m_edit->setEnabled(pixels);
    m_label->setEnabled(pixels);
}

bool UnitsWindow::pixelsChosen() const
{
    return m_pix->isChecked();
}

int UnitsWindow::places() const
{
    bool ok = false;
    const int typed = m_edit->text().toInt(&ok);
    // When the edit holds a number, it wins. With the up-down at 4, a typed 15 gives 10 and a
    // typed 0 gives 1. An empty edit fails toInt and falls back to the up-down's position.
    return ok ? std::clamp(typed, kMinPlaces, kMaxPlaces) : m_upDown->position();
}

void UnitsWindow::setPlaces(int places)
{
    // Any range clipping is left to the up-down, which also writes the new position into its buddy
    // edit.
    m_upDown->setPosition(places);
}

void UnitsWindow::showEvent(QShowEvent* event)
{
    // The base handler runs first. rect() is the dialog's own size, so subtracting its centre from
    // the main window's centre puts the two centres together.
    QDialog::showEvent(event);
    // Centred on the main window.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

} // namespace siftlab
