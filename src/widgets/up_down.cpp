/*
 * Two auto-repeating arrow buttons that hold an integer position within [min, max] and mirror it
 * into an optional line edit. Every move ends in setPosition, which clamps, refreshes the edit and
 * emits positionChanged only on a real change. Moves made by the arrows, the keyboard or the wheel
 * go through stepBy, which first emits changingEx. The range setters keep min no greater than max
 * and re-clamp the position.
 */
#include "widgets/up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace widgets {

UpDown::UpDown(QWidget* parent)
    : UpDown(Style {}, parent)
{
}

UpDown::UpDown(const Style& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : { m_up, m_down }) {
        b->setAutoRepeat(true);
        if (!style.arrowsTakeFocus)
            b->setFocusPolicy(Qt::NoFocus);
        // Each arrow is 11 pixels high, stacked with no spacing.
        b->setFixedSize(style.arrowWidth, 11);
        if (style.fixedSize)
            b->setIconSize(QSize(7, 5));
        layout->addWidget(b);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { click(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { click(false); });
    if (style.fixedSize)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UpDown::setPosition(int position)
{
    position = std::clamp(position, m_min, m_max);
    // When the position is unchanged the edit is still refreshed, so text that no longer matches
    // the position is put back.
    if (position == m_position) {
        showInBuddy();
        return;
    }
    m_position = position;
    showInBuddy();
    Q_EMIT positionChanged(m_position);
}

void UpDown::setMinimum(int minimum)
{
    // With 0..100, setMinimum(150) gives 150..150 and clips the position to 150.
    setRange(minimum, std::max(minimum, m_max));
}

void UpDown::setMaximum(int maximum)
{
    setRange(std::min(m_min, maximum), maximum);
}

void UpDown::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum collapses the range to the minimum alone.
    m_max = std::max(minimum, maximum);
    // Re-clamps the current position, which emits positionChanged if it had to move.
    setPosition(m_position);
}

void UpDown::setBuddy(QLineEdit* edit)
{
    m_buddy = edit;
    showInBuddy();
}

void UpDown::stepBy(int steps)
{
    const int next = std::clamp(m_position + steps, m_min, m_max);
    // At an end of the range nothing is emitted: at 100 of 0..100, stepBy(1) returns silently.
    if (next == m_position)
        return;
    // Emitted before the move, so a handler still reads the old position() alongside the new
    // value.
    Q_EMIT changingEx(next);
    setPosition(next);
}

void UpDown::click(bool up)
{
    stepBy(up ? 1 : -1);
    // Emitted even when stepBy did nothing because the position stood at an end.
    Q_EMIT clicked(up);
}

void UpDown::wheelEvent(QWheelEvent* event)
{
    // Without wheelSteps the wheel is left to the base class, which can pass it to the parent.
    if (!m_style.wheelSteps) {
        QWidget::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // One step per wheel event, whatever the size of the delta.
    if (delta != 0)
        stepBy(delta > 0 ? 1 : -1);
    event->accept();
}

void UpDown::showInBuddy()
{
    // Writes the edit only when it does not already show the number.
    if (m_buddy && m_buddy->text() != QString::number(m_position))
        m_buddy->setText(QString::number(m_position));
}

} // namespace widgets
