#pragma once

#include "parameter_window.h"

#include "analysis/flour_analysis.h"

namespace siftlab {

/// The flour analysis window (" Ситоскопия муки"): the perimeter filter (TB2/E2/UD2, 0 ... 100,
/// default 10), preview SB2, OK and Cancel. A run is the particle engine on the 1-bit source
/// picture: the length and numbers pictures go into LengthWindow and NumberWindow, one row per
/// particle into ResultsWindow's table, the label positions into the workspace. Cancel removes the
/// results of this opening.
///
/// Settings: section "flour" with the position of the window.
class FlourAnalysisWindow : public ParamsWindow<sift::FlourParams> {
    Q_OBJECT
public:
    explicit FlourAnalysisWindow(ToolHost& main, QWidget* parent = nullptr);
    ~FlourAnalysisWindow() override;

    widgets::NumberTriple* filterTriple() const { return triple(0); }
    /// The filter of the run whose results are shown (0 before the first run).
    int lastFilter() const { return lastParams().filter; }

protected:
    void run(const sift::FlourParams& params) override;
    void undoRun() override;
};

} // namespace siftlab
