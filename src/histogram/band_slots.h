#pragma once

#include <QWidget>

class QToolBar;

namespace histogram {

/// A band bar with five slots, each hosting the tool bar of one chart window; only the slots of
/// the active chart window are shown.
class BandSlots : public QWidget {
    Q_OBJECT
public:
    explicit BandSlots(QWidget* parent = nullptr);

    static constexpr int kSlotCount = 5;

    /// Puts bar into slot (0 … 4), replacing what was there.
    void host(int slot, QToolBar* bar);
    /// Detaches every tool bar (their owners delete them).
    void detachAll();
    /// Shows only the given slot (-1: none).
    void showOnly(int slot);
    QToolBar* barAt(int slot) const;
    bool slotVisible(int slot) const;

private:
    QWidget* m_slots[kSlotCount];
    QToolBar* m_bars[kSlotCount] = {};
};

} // namespace histogram
