#pragma once

#include "analysis_tool_window.h"

namespace widgets {
class NumberTriple;
}

namespace siftlab {

/// The contour window for a binary picture (" Контур"): the perimeter filter (TB2/E2/UD2,
/// 0 ... 1000, default 10), preview SB2, OK and Cancel. A run outlines, fills and numbers the
/// particles of the 1-bit source picture in NumberWindow; nothing is measured and the results
/// table keeps its rows (which no longer count as results).
///
/// Settings: section "kont1" with the position of the window.
class BinaryContoursWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// FormCreate: filter of the last run 0, Applied cleared; restores "kont1".
    explicit BinaryContoursWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BinaryContoursWindow() override;

    widgets::NumberTriple* filterTriple() const { return m_filter; }
    int lastFilter() const { return m_lastFilter; }

    /// Copies E2 into TB2 and runs the extraction (the handler of SB2).
    void runPreview();
    void restoreDefaults() override;
    /// Runs unless the picture shown was made with the same filter; closes with OK.
    void confirm() override;
    /// Empties NumberWindow when this opening drew into it, discards the settings' changes,
    /// closes with Cancel.
    void cancel() override;

protected:
    void previewClick() override { runPreview(); }
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runExtraction();

    widgets::NumberTriple* m_filter;
    int m_lastFilter = 0;
};

} // namespace siftlab
