#pragma once

#include <QWidget>

class QLineEdit;
class QSlider;

namespace widgets {

class UpDown;

/// The edit / up-down / trackbar triple of the tool windows, laid out in one row: a digits-only
/// edit "E<n>" with its up-down "UD<n>" bound to it, and a trackbar "TB<n>" (the object names
/// are those under which FormStorage finds and stores them: "E<n>.Text", "UD<n>.Position",
/// "TB<n>.Position", "UD<n>.Max", ...).
///
/// With the default linking the three stay in step:
///  - Enter in the edit copies its number into the trackbar when the edit is not empty and the
///    number differs from the trackbar position (the trackbar clips it to its range);
///  - a trackbar change sets *trackBarDriving, copies the position into the up-down (and so into
///    the edit) unless *upDownDriving is set, and clears *trackBarDriving;
///  - an up-down change made by the user sets *upDownDriving, copies the new value into the
///    trackbar unless *trackBarDriving is set, and clears *upDownDriving.
/// The two flags are the workspace's shared re-entry guards (Workspace::UpDownDriving and
/// Workspace::TrackBarDriving). Windows that link their controls differently pass linked = false
/// and connect to E(), UD() and TB() themselves.
class NumberTriple : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        int number = 1; // the <n> of E<n>, UD<n>, TB<n>
        int minimum = 0;
        int maximum = 100;
        int value = 0;
        int maxLength = 3; // characters of the edit
        int pageStep = 10; // trackbar page
        QString hint; // long hint of all three controls
        bool linked = true;
        /// False: an edit and up-down pair alone; the trackbar stays hidden, unnamed and out of the
        /// layout, and still carries the value (value(), setValue(), Enter).
        bool trackBar = true;
    };

    NumberTriple(const Setup& setup, bool* upDownDriving, bool* trackBarDriving, QWidget* parent = nullptr);

    QLineEdit* E() const { return m_edit; }
    UpDown* UD() const { return m_upDown; }
    QSlider* TB() const { return m_trackBar; }

    /// The trackbar position: the value the window works with.
    int value() const;
    /// Sets the trackbar, which carries the up-down and the edit along.
    void setValue(int value);

    /// Enter in the edit: copies the edit's number into the trackbar (see the class comment).
    void copyEditToTrackBar();

Q_SIGNALS:
    /// The trackbar moved (by the user, by the edit or by the up-down).
    void valueChanged(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackBarChanged(int position);
    void upDownChanging(int newValue);

    QLineEdit* m_edit;
    UpDown* m_upDown;
    QSlider* m_trackBar;
    bool* m_upDownDriving;
    bool* m_trackBarDriving;
};

} // namespace widgets
