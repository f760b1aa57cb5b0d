#pragma once

#include "parameter_window.h"

#include "analysis/auto_threshold.h"
#include "analysis/binarization.h"
#include "widgets/number_triple.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace siftlab {

/// The binarization window (" Бинаризация"): the brightness window lower ... upper (TB1/E1/UD1
/// and TB2/E2/UD2, 0 ... 255, defaults 35 and 255) with preview SB1, OK and Cancel. It works on
/// the source picture in place: every run starts from the restore buffer filled when the window
/// was created, and a finished run leaves the 1-bit picture in SourceWindow (Applied set); Cancel
/// brings back the picture as opened.
///
/// The limits hold each other in range: TB1's position is the minimum of TB2 and UD2, TB2's the
/// maximum of TB1 and UD1. Every key pressed in an edit runs the preview first. Settings: section
/// "binarization" with the position of the window and the followed bounds.
///
/// "Авто" (object name SBAuto) sets the lower limit from the brightness histogram of the picture as
/// opened, by the method chosen in CBAutoMethod (Otsu, triangle, valley): level + 1 .. 255, shown in
/// LAutoLevel, then previews. A run that leaves more than half of the picture as particle (by the
/// background option) says "Фон попадает в окно бинаризации: проверьте пороги" in the message panel.
class BinarizationWindow : public ParamsWindow<sift::BinarizationParams> {
    Q_OBJECT
public:
    /// Also saves the source picture into the restore buffer.
    explicit BinarizationWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BinarizationWindow() override;

    widgets::NumberTriple* lowerTriple() const { return triple(0); }
    widgets::NumberTriple* upperTriple() const { return triple(1); }
    QSlider* TB1() const { return triple(0)->TB(); }
    QSlider* TB2() const { return triple(1)->TB(); }
    widgets::UpDown* UD1() const { return triple(0)->UD(); }
    widgets::UpDown* UD2() const { return triple(1)->UD(); }
    QLineEdit* E1() const { return triple(0)->E(); }
    QLineEdit* E2() const { return triple(1)->E(); }
    /// The limits with which the picture now shown was made (0 and 0 before the first run).
    int lastLower() const { return lastParams().lower; }
    int lastUpper() const { return lastParams().upper; }

    /// Runs unless the picture shown was made with the trackbars' limits; closes with OK.
    void confirm() override;

    QComboBox* autoMethodBox() const { return m_autoMethod; }
    QPushButton* autoButton() const { return m_autoButton; }
    QLabel* autoLevelLabel() const { return m_autoLevel; }
    /// "Авто": the limits from the histogram by the chosen method, then a preview.
    void chooseAutoLevel();

protected:
    void run(const sift::BinarizationParams& params) override;
    void undoRun() override;
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    sift::BrightnessCounts m_counts {}; // of the picture as opened
    QComboBox* m_autoMethod = nullptr;
    QPushButton* m_autoButton = nullptr;
    QLabel* m_autoLevel = nullptr;
};

} // namespace siftlab
