#pragma once

#include "analysis_tool_window.h"

namespace widgets {
class NumberTriple;
}

namespace siftlab {

/// The contour window for a colour picture (" Контур"): the recognition level (TB1/E1/UD1,
/// trackbar 0 ... 255, up-down 1 ... 255, default 45) and the perimeter filter (TB2/E2/UD2,
/// 0 ... 1000, default 20), preview SB1, OK and Cancel. A run cuts the particles of the 24-bit
/// source picture out of their background into NumberWindow, outlined and numbered; nothing is
/// measured and the results table keeps its rows (which no longer count as results).
///
/// Settings: section "kont24" with the position of the window.
class ColourContoursWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// FormCreate: parameters of the last run 0, Applied cleared; restores
    /// "kont24".
    explicit ColourContoursWindow(ToolHost& main, QWidget* parent = nullptr);
    ~ColourContoursWindow() override;

    widgets::NumberTriple* levelTriple() const { return m_level; }
    widgets::NumberTriple* filterTriple() const { return m_filter; }
    int lastLevel() const { return m_lastLevel; }
    int lastFilter() const { return m_lastFilter; }

    /// Copies the edits into the trackbars and runs the extraction.
    void runPreview();
    void restoreDefaults() override;
    /// Runs unless the picture shown was made with the same level and filter; closes with OK.
    void confirm() override;
    /// Empties NumberWindow when this opening drew into it, discards the settings' changes,
    /// closes with Cancel.
    void cancel() override;

protected:
    void previewClick() override { runPreview(); }
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyEdits();
    void runExtraction();

    widgets::NumberTriple* m_level;
    widgets::NumberTriple* m_filter;
    int m_lastLevel = 0;
    int m_lastFilter = 0;
};

} // namespace siftlab
