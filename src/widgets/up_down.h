#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace widgets {

/// The small pair of arrow buttons beside an edit (the up-down of an edit/up-down/trackbar
/// triple). It holds a position within [minimum, maximum]; when an edit is associated, every
/// change of the position is written into the edit as decimal text.
///
/// Signals: changingEx(newValue) before a change made by the arrows, the keyboard or the wheel
/// (a handler may look at the value it is about to take); positionChanged after any change,
/// including setPosition from code; clicked(up) after every press of an arrow, also when the
/// position stood at the end of its range (windows that step a value of their own, such as a
/// decimal limit, listen to this one).
class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
public:
    /// How the arrows look and behave: the edit triples of siftlab use the default; the tool bars
    /// and the filter dialog of histogram use compact().
    struct Style {
        int arrowWidth = 17;
        bool arrowsTakeFocus = false; // the arrows get keyboard focus by Tab
        bool wheelSteps = true; // the mouse wheel over the arrows steps the position
        bool fixedSize = true;
    };
    static Style compact() { return { 16, true, false, false }; }

    explicit UpDown(QWidget* parent = nullptr);
    UpDown(const Style& style, QWidget* parent);

    int position() const { return m_position; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    /// Moves the position (clipped to the range) and shows it in the edit.
    void setPosition(int position);
    /// A new minimum above the maximum raises the maximum too; the position is clipped.
    void setMinimum(int minimum);
    /// A new maximum below the minimum lowers the minimum too; the position is clipped.
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);

    /// The edit that shows the position (may be null).
    void setBuddy(QLineEdit* edit);
    QLineEdit* buddy() const { return m_buddy; }

    /// One step up or down, as a click on an arrow does (without the clicked signal).
    void stepBy(int steps);
    /// Presses an arrow: one step within the range, then clicked(up).
    void click(bool up);

Q_SIGNALS:
    void changingEx(int newValue);
    void positionChanged(int position);
    void clicked(bool up);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void showInBuddy();

    Style m_style;
    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};

} // namespace widgets
