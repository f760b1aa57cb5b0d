#pragma once

#include "analysis_tool_window.h"

namespace widgets {
class NumberTriple;
}

namespace siftlab {

/// The flour analysis window (" Ситоскопия муки"): the perimeter filter (TB2/E2/UD2, 0 ... 100,
/// default 10), preview SB2, OK and Cancel. A run is the particle engine on the 1-bit source
/// picture: the length and numbers pictures go into LengthWindow and NumberWindow, one row per
/// particle into ResultsWindow's table, the label positions into the workspace.
///
/// Settings: section "flour" with the position of the window.
class FlourAnalysisWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// FormCreate: filter of the last run 0, Applied cleared; restores "flour".
    explicit FlourAnalysisWindow(ToolHost& main, QWidget* parent = nullptr);
    ~FlourAnalysisWindow() override;

    widgets::NumberTriple* filterTriple() const { return m_filter; }
    /// The filter of the run whose results are shown (0 before the first run).
    int lastFilter() const { return m_lastFilter; }

    /// Copies E2 into TB2 and runs the analysis.
    void runPreview();
    void restoreDefaults() override;
    /// Runs unless the results shown were made with the same filter (E2 copied first when there are
    /// results); closes with OK.
    void confirm() override;
    /// Removes the results of this opening, discards its changes of the settings, closes with Cancel.
    void cancel() override;

protected:
    void previewClick() override { runPreview(); }
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runAnalysis();

    widgets::NumberTriple* m_filter;
    int m_lastFilter = 0;
};

} // namespace siftlab
