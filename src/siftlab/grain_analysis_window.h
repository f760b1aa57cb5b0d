#pragma once

#include "parameter_window.h"

#include "analysis/grain_analysis.h"

namespace siftlab {

class AutoLevelRow;

/// The grain analysis window (" Ситоскопия зерна", object name "GGForm"): the brightness threshold
/// UD1 (1 ... 255, default 45), the minimum size UD2 (0 ... 100000, default 50) and the maximum size
/// UD3 (50 ... 1000000, default 100000), whose limits follow each other (UD3's minimum is UD2's
/// value, UD2's maximum UD3's value); defaults SB2 (the focus then goes to OK), preview SB1, OK and
/// Cancel. A run measures the kernels of the 24-bit source picture into the results table and draws
/// them into LengthWindow; NumberWindow keeps what an earlier analysis left, reduced to 8 bits.
/// Cancel empties the length and numbers windows and the table when this opening ran.
///
/// Settings: section "grain" with the position of the window and UD1.Value, UD2.Value, UD3.Value,
/// UD2.MaxValue, UD3.MinValue.
///
/// "Авто" (AutoLevelRow) sets UD1 from the brightness histogram of the source picture and shows the
/// level chosen; the method is not stored.
class GrainAnalysisWindow : public ParamsWindow<sift::GrainParams> {
    Q_OBJECT
public:
    explicit GrainAnalysisWindow(ToolHost& main, QWidget* parent = nullptr);
    ~GrainAnalysisWindow() override;

    QSpinBox* thresholdBox() const { return spinBox(0); }
    QSpinBox* minimumBox() const { return spinBox(1); }
    QSpinBox* maximumBox() const { return spinBox(2); }
    int lastThreshold() const { return lastParams().threshold; }
    int lastMinimum() const { return lastParams().minSize; }
    int lastMaximum() const { return lastParams().maxSize; }
    AutoLevelRow* autoLevelRow() const { return m_autoLevel; }
    /// "Авто": UD1 from the source picture's histogram by the chosen method (unchanged when none).
    void chooseAutoLevel();

    void restoreDefaults() override;

protected:
    void run(const sift::GrainParams& params) override;
    void undoRun() override;

private:
    AutoLevelRow* m_autoLevel = nullptr;
};

} // namespace siftlab
