/*
 * Two stacked arrow buttons step an integer position inside [minimum, maximum] and mirror it as
 * text in an optional buddy line edit. Every change passes through setPosition, which clamps the
 * value and then rewrites the buddy. Only click also emits clicked.
 */
#include "up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDown::UpDown(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : { m_up, m_down }) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        // Holding an arrow down repeats its click.
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { click(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { click(false); });
}

void UpDown::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A reversed range collapses to one value: setRange(5, 2) gives 5..5.
    m_maximum = std::max(minimum, maximum);
    // The current position is clamped again so that it stays inside the new range.
    setPosition(m_position);
}

void UpDown::setPosition(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
    showInBuddy();
}

void UpDown::setBuddy(QLineEdit* edit)
{
    m_buddy = edit;
    showInBuddy();
}

void UpDown::click(bool up)
{
    // At a limit the position stays put, but clicked is still emitted. At maximum 100, for
    // example, up keeps 100 and emits clicked(true).
    setPosition(m_position + (up ? 1 : -1));
    emit clicked(up);
}

void UpDown::showInBuddy()
{
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}
