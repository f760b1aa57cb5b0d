#pragma once

#include "analysis_tool_window.h"

#include <cstdint>

class QSpinBox;

namespace siftlab {

/// The grain analysis window (" Ситоскопия зерна", object name "GGForm"): the brightness threshold
/// UD1 (1 ... 255, default 45), the minimum size UD2 (0 ... 100000, default 50) and the maximum size
/// UD3 (50 ... 1000000, default 100000), whose limits follow each other (UD3's minimum is UD2's
/// value, UD2's maximum UD3's value); defaults SB2, preview SB1, OK and Cancel. A run measures the
/// kernels of the 24-bit source picture into the results table and draws them into LengthWindow;
/// NumberWindow keeps what an earlier analysis left, reduced to 8 bits.
///
/// Settings: section "grain" with the position of the window and UD1.Value, UD2.Value, UD3.Value,
/// UD2.MaxValue, UD3.MinValue.
class GrainAnalysisWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// FormCreate: parameters of the last run (0, 0, all bits set), Applied
    /// cleared; restores "grain".
    explicit GrainAnalysisWindow(ToolHost& main, QWidget* parent = nullptr);
    ~GrainAnalysisWindow() override;

    QSpinBox* thresholdBox() const { return m_threshold; }
    QSpinBox* minimumBox() const { return m_minimum; }
    QSpinBox* maximumBox() const { return m_maximum; }
    int lastThreshold() const { return m_lastThreshold; }
    uint32_t lastMinimum() const { return m_lastMinimum; }
    uint32_t lastMaximum() const { return m_lastMaximum; }

    /// SB1: runs the analysis.
    void runPreview();
    /// SB2: the defaults and their limits; the focus goes to OK.
    void restoreDefaults() override;
    /// Runs unless the results shown were made with the same three values; closes with OK.
    void confirm() override;
    /// Empties the length and numbers windows and the table when this opening ran, discards the
    /// settings' changes, closes with Cancel.
    void cancel() override;

protected:
    void previewClick() override { runPreview(); }
    void whenClosed() override;

private:
    void runAnalysis();

    QSpinBox* m_threshold;
    QSpinBox* m_minimum;
    QSpinBox* m_maximum;
    int m_lastThreshold = 0;
    uint32_t m_lastMinimum = 0;
    uint32_t m_lastMaximum = 0xFFFFFFFFu;
};

} // namespace siftlab
