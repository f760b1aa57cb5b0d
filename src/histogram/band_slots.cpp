/*
 * Keeps five slot widgets in a row, each able to hold one tool bar. host() reparents a bar into
 * its slot's layout, showOnly() makes at most one slot visible, and detachAll() unparents every
 * bar and hides all slots. Slots start hidden, so a bar put in by host() is not seen until
 * showOnly() picks its slot.
 */
#include "band_slots.h"

#include <QHBoxLayout>
#include <QToolBar>

namespace histogram {

BandSlots::BandSlots(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kSlotCount; ++i) {
        m_slots[i] = new QWidget(this);
        m_slots[i]->setObjectName(QString("Slot%1").arg(i));
        auto* slotLayout = new QHBoxLayout(m_slots[i]);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_slots[i]);
        // Hidden until showOnly() picks this slot.
        m_slots[i]->hide();
    }
    // The stretch keeps the slots packed at the left edge.
    layout->addStretch();
}

void BandSlots::host(int slot, QToolBar* bar)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    // The replaced bar is unparented, not deleted; hosting the same bar again skips this.
    if (m_bars[slot] && m_bars[slot] != bar)
        m_bars[slot]->setParent(nullptr);
    m_bars[slot] = bar;
    bar->setParent(m_slots[slot]);
    m_slots[slot]->layout()->addWidget(bar);
    bar->show();
    // Keeps the row from squeezing the bar below its preferred width.
    m_slots[slot]->setMinimumWidth(bar->sizeHint().width());
}

void BandSlots::detachAll()
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_bars[i]) {
            m_slots[i]->layout()->removeWidget(m_bars[i]);
            m_bars[i]->setParent(nullptr);
            m_bars[i] = nullptr;
        }
        m_slots[i]->hide();
    }
}

void BandSlots::showOnly(int slot)
{
    for (int i = 0; i < kSlotCount; ++i)
        m_slots[i]->setVisible(i == slot && m_bars[i]);
}

QToolBar* BandSlots::barAt(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_bars[slot] : nullptr;
}

bool BandSlots::slotVisible(int slot) const
{
    // isHidden() reads the slot's own flag, so the answer holds even while this widget itself is
    // not shown.
    return slot >= 0 && slot < kSlotCount && !m_slots[slot]->isHidden();
}

} // namespace histogram
