/*
 * Builds one row of a digits-only line edit, an up-down bound to it and a horizontal slider, all
 * on one range; the slider's position is the value read and set from outside. With linking on, a
 * slider change is copied into the up-down, which writes the edit, and a user step of the up-down
 * is copied into the slider. Two flags, reached through pointers and shared beyond this widget,
 * stop each copy from starting the other. Enter in the edit copies its number into the slider, and
 * Up and Down keys in the edit step the up-down. Without a visible trackbar, the hidden slider
 * still follows the up-down so that value() stays right.
 */
#include "widgets/number_triple.h"

#include "widgets/up_down.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

namespace widgets {

NumberTriple::NumberTriple(const Setup& setup, bool* upDownDriving, bool* trackBarDriving, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_upDown(new UpDown(this))
    , m_trackBar(new QSlider(Qt::Horizontal, this))
    , m_upDownDriving(upDownDriving)
    , m_trackBarDriving(trackBarDriving)
{
    const QString n = QString::number(setup.number);
    // The names carry the setup number: number 2 gives E2, UD2 and, only when the trackbar is
    // shown, TB2.
    m_edit->setObjectName(QStringLiteral("E") + n);
    m_upDown->setObjectName(QStringLiteral("UD") + n);
    if (setup.trackBar)
        m_trackBar->setObjectName(QStringLiteral("TB") + n);

    m_edit->setMaxLength(setup.maxLength);
    // Digits only, so no sign can be typed and negative values cannot be entered; an empty text
    // passes the validator and is ignored on Enter.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_edit->setAlignment(Qt::AlignRight);
    // Sized for the wider of maxLength and three '8' glyphs, plus 14 pixels: maxLength 5 measures
    // "88888", and maxLength 1 still measures "888".
    m_edit->setFixedWidth(
        m_edit->fontMetrics().horizontalAdvance(QString(std::max(setup.maxLength, 3), QChar('8'))) + 14);
    // Lets eventFilter take Enter, Up and Down before the edit handles them.
    m_edit->installEventFilter(this);

    m_upDown->setRange(setup.minimum, setup.maximum);
    // The range must be set first: the up-down starts at 0..100, so a value of 250 set before the
    // range would be clipped to 100.
    m_upDown->setPosition(setup.value);
    // setBuddy writes the current position into the edit at once.
    m_upDown->setBuddy(m_edit);

    m_trackBar->setRange(setup.minimum, setup.maximum);
    m_trackBar->setPageStep(setup.pageStep);
    // Set after setRange for the same reason as the up-down's position.
    m_trackBar->setValue(setup.value);
    m_trackBar->setTickPosition(QSlider::TicksBelow);
    // A tick every tenth of the range, at least 1: 0..100 gives 10, while 0..5 gives 0 and so 1.
    m_trackBar->setTickInterval(std::max(1, (setup.maximum - setup.minimum) / 10));
    m_trackBar->setMinimumWidth(160);

    for (QWidget* w :
        { static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_upDown), static_cast<QWidget*>(m_trackBar) }) {
        w->setStatusTip(setup.hint);
        w->setToolTip(setup.hint);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_upDown);
    if (setup.trackBar) {
        layout->addSpacing(8);
        layout->addWidget(m_trackBar, 1);
    } else {
        m_trackBar->hide();
        layout->addStretch(1);
        // The hidden trackbar follows the up-down also when its position is set from code (a
        // restored setting), so that value() is always what the pair shows.
        connect(m_upDown, &UpDown::positionChanged, m_trackBar, &QSlider::setValue);
    }

    // Every change of the value, whether from the user, the edit or the up-down, passes through
    // the slider, so this is the one place valueChanged comes from.
    connect(m_trackBar, &QSlider::valueChanged, this, &NumberTriple::valueChanged);
    if (setup.linked) {
        connect(m_trackBar, &QSlider::valueChanged, this, &NumberTriple::trackBarChanged);
        // changingEx comes only from steps by arrow, key or wheel, never from setPosition, so the
        // slider's own copy into the up-down does not echo back here.
        connect(m_upDown, &UpDown::changingEx, this, &NumberTriple::upDownChanging);
    }
}

int NumberTriple::value() const
{
    return m_trackBar->value();
}

void NumberTriple::setValue(int value)
{
    m_trackBar->setValue(value);
}

void NumberTriple::copyEditToTrackBar()
{
    // An empty edit leaves the slider where it is.
    if (m_edit->text().isEmpty())
        return;
    bool ok = false;
    // Digits too many for an int make ok false, and the slider is then left unchanged.
    const int number = m_edit->text().toInt(&ok);
    if (ok && number != m_trackBar->value())
        m_trackBar->setValue(number); // QSlider clips to its range
}

void NumberTriple::trackBarChanged(int position)
{
    *m_trackBarDriving = true;
    // Skipped when the up-down started the chain; it sets its own position right after changingEx
    // returns.
    if (!*m_upDownDriving)
        m_upDown->setPosition(position);
    *m_trackBarDriving = false;
}

void NumberTriple::upDownChanging(int newValue)
{
    *m_upDownDriving = true;
    // Example: the up arrow at 5 emits changingEx(6); this sets the slider to 6, whose
    // trackBarChanged sees the flag and does not write back; stepBy then sets the up-down to 6.
    if (!*m_trackBarDriving)
        m_trackBar->setValue(newValue);
    *m_upDownDriving = false;
}

bool NumberTriple::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the edit are handled here; every other event goes to the base class.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            copyEditToTrackBar();
            return true; // Enter in the edit must not press the dialog's default button
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Steps like an arrow click but without the clicked signal; the changingEx it emits
            // lets the slider follow when linked.
            m_upDown->stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace widgets
