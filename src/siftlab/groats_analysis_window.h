#pragma once

#include "analysis_tool_window.h"

namespace widgets {
class NumberTriple;
}

namespace siftlab {

/// The groats analysis window (" Ситоскопия крупы (недодир)", object name "GNForm"): the
/// recognition level (TB1/E1/UD1, trackbar 0 ... 255, up-down 1 ... 255, default 45), the inner
/// level (TB3/E3/UD3, 45 ... 255, default 70; its minimum follows the recognition level + 1) and
/// the perimeter filter (TB2/E2/UD2, 0 ... 1000, default 20), defaults, preview SB1, OK and Cancel.
/// A run measures the particles of the 24-bit source picture with their light area (six columns)
/// and draws LengthWindow (24 bits) and NumberWindow (8 bits).
///
/// Settings: section "croup" with the position of the window and E1.Text, E2.Text, TB1.Position,
/// TB2.Position, UD1.Position, UD2.Position, E3.Text, TB3.Position, UD3.Position.
class GroatsAnalysisWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// FormCreate: parameters of the last run 0, 0, 0; Applied cleared;
    /// restores "croup".
    explicit GroatsAnalysisWindow(ToolHost& main, QWidget* parent = nullptr);
    ~GroatsAnalysisWindow() override;

    widgets::NumberTriple* levelTriple() const { return m_level; }
    widgets::NumberTriple* innerTriple() const { return m_inner; }
    widgets::NumberTriple* filterTriple() const { return m_filter; }
    int lastLevel() const { return m_lastLevel; }
    int lastInner() const { return m_lastInner; }
    int lastFilter() const { return m_lastFilter; }

    /// Copies the three edits into their trackbars and runs the analysis.
    void runPreview();
    void restoreDefaults() override;
    /// Runs unless the results shown were made with the same three values; closes with OK.
    void confirm() override;
    /// Empties the length and numbers windows and the table when this opening ran, discards the
    /// settings' changes, closes with Cancel.
    void cancel() override;

protected:
    void previewClick() override { runPreview(); }
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyEdits();
    void runAnalysis();

    widgets::NumberTriple* m_level;
    widgets::NumberTriple* m_inner;
    widgets::NumberTriple* m_filter;
    int m_lastLevel = 0;
    int m_lastInner = 0;
    int m_lastFilter = 0;
};

} // namespace siftlab
