#pragma once

#include "analysis_tool_window.h"

namespace widgets {
class NumberTriple;
}
class QLineEdit;
class QSlider;
namespace widgets {
class UpDown;
}

namespace siftlab {

/// The binarization window (" Бинаризация"): the brightness window lower ... upper (TB1/E1/UD1
/// and TB2/E2/UD2, 0 ... 255, defaults 35 and 255) with preview SB1, OK and Cancel. It works on
/// the source picture in place: every run starts from the restore buffer filled when the window
/// was created, and a finished run leaves the 1-bit picture in SourceWindow (Applied set).
///
/// The limits hold each other in range: TB1's position is the minimum of TB2 and UD2, TB2's the
/// maximum of TB1 and UD1. Settings: section "binarization" with the position of the window.
class BinarizationWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// FormCreate: saves the source picture into the restore buffer, clears Applied,
    /// sets the limits of the last run to 0 and restores section "binarization".
    explicit BinarizationWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BinarizationWindow() override;

    widgets::NumberTriple* lowerTriple() const { return m_lower; }
    widgets::NumberTriple* upperTriple() const { return m_upper; }
    QSlider* TB1() const;
    QSlider* TB2() const;
    widgets::UpDown* UD1() const;
    widgets::UpDown* UD2() const;
    QLineEdit* E1() const;
    QLineEdit* E2() const;
    /// The limits with which the picture now shown was made (0 and 0 before the first run).
    int lastLower() const { return m_lastLower; }
    int lastUpper() const { return m_lastUpper; }

    /// A trackbar moved (tag 1: TB1, tag 2: TB2): its up-down follows, the other pair's range
    /// follows the new position.
    void trackBarMoved(int tag, int position);
    /// An up-down is about to take newValue: the trackbar of the same tag follows.
    void upDownChanging(int tag, int newValue);
    /// Copies the edits into the trackbars and runs the binarization.
    void runPreview();
    void restoreDefaults() override;
    /// Runs unless the picture shown was made with the trackbars' limits; closes with OK.
    void confirm() override;
    /// Brings back the picture as opened, discards this opening's changes of the settings and
    /// closes with Cancel.
    void cancel() override;

protected:
    void previewClick() override { runPreview(); }
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runBinarization();

    widgets::NumberTriple* m_lower;
    widgets::NumberTriple* m_upper;
    int m_lastLower = 0;
    int m_lastUpper = 0;
};

} // namespace siftlab
