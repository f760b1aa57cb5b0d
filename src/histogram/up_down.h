#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

/// A pair of arrow buttons with a position in a range, like the up-down control beside an edit.
/// With a buddy edit the edit shows the position.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    /// Moves the position (clamped to the range) without a clicked signal.
    void setPosition(int position);
    void setBuddy(QLineEdit* edit);

    /// Presses an arrow: moves the position by one within the range, then emits clicked.
    void click(bool up);

signals:
    void clicked(bool up);

private:
    void showInBuddy();

    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
};
