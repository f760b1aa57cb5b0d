#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

/// The small pair of arrow buttons beside an edit (the up-down of an edit/up-down/trackbar
/// triple). It holds a position within [minimum, maximum]; when an edit is associated, every
/// change of the position is written into the edit as decimal text.
///
/// changingEx(newValue) is emitted before a change made by the arrows, the keyboard or the wheel
/// (a handler may look at the value it is about to take); positionChanged after any change,
/// including setPosition from code.
class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
public:
    explicit UpDown(QWidget* parent = nullptr);

    int position() const { return m_position; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setPosition(int position);
    /// A new minimum above the maximum raises the maximum too; the position is clipped.
    void setMinimum(int minimum);
    /// A new maximum below the minimum lowers the minimum too; the position is clipped.
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);

    /// The edit that shows the position (may be null).
    void setBuddy(QLineEdit* edit);
    QLineEdit* buddy() const { return m_buddy; }

    /// One step up or down, as a click on an arrow does.
    void stepBy(int steps);

Q_SIGNALS:
    void changingEx(int newValue);
    void positionChanged(int position);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void showInBuddy();

    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_position = 0;
    int m_min = 0;
    int m_max = 100;
};
