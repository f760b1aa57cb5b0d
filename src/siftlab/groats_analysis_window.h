#pragma once

#include "parameter_window.h"

#include "analysis/groats_analysis.h"

namespace siftlab {

class AutoLevelRow;

/// The groats analysis window (" Ситоскопия крупы (недодир)", object name "GNForm"): the
/// recognition level (TB1/E1/UD1, trackbar 0 ... 255, up-down 1 ... 255, default 45), the inner
/// level (TB3/E3/UD3, 45 ... 255, default 70; its minimum follows the recognition level + 1) and
/// the perimeter filter (TB2/E2/UD2, 0 ... 1000, default 20), defaults, preview SB1, OK and Cancel.
/// A run measures the particles of the 24-bit source picture with their light area (six columns)
/// and draws LengthWindow (24 bits) and NumberWindow (8 bits). Cancel empties the length and
/// numbers windows and the table when this opening ran.
///
/// Settings: section "croup" with the position of the window and E1.Text, E2.Text, TB1.Position,
/// TB2.Position, UD1.Position, UD2.Position, E3.Text, TB3.Position, UD3.Position.
///
/// "Авто" (AutoLevelRow) sets the recognition level from the brightness histogram of the source
/// picture (the inner level follows it up as when typed) and shows the level chosen.
class GroatsAnalysisWindow : public ParamsWindow<sift::GroatsParams> {
    Q_OBJECT
public:
    explicit GroatsAnalysisWindow(ToolHost& main, QWidget* parent = nullptr);
    ~GroatsAnalysisWindow() override;

    widgets::NumberTriple* levelTriple() const { return triple(0); }
    widgets::NumberTriple* innerTriple() const { return triple(1); }
    widgets::NumberTriple* filterTriple() const { return triple(2); }
    int lastLevel() const { return lastParams().level; }
    int lastInner() const { return lastParams().inner; }
    int lastFilter() const { return lastParams().filter; }
    AutoLevelRow* autoLevelRow() const { return m_autoLevel; }
    /// "Авто": the recognition level from the source picture's histogram (unchanged when none).
    void chooseAutoLevel();

protected:
    void run(const sift::GroatsParams& params) override;
    void undoRun() override;

private:
    AutoLevelRow* m_autoLevel = nullptr;
};

} // namespace siftlab
