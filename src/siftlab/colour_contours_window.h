#pragma once

#include "parameter_window.h"

#include "analysis/colour_contours.h"

namespace siftlab {

/// The contour window for a colour picture (" Контур"): the recognition level (TB1/E1/UD1,
/// trackbar 0 ... 255, up-down 1 ... 255, default 45) and the perimeter filter (TB2/E2/UD2,
/// 0 ... 1000, default 20), preview SB1, OK and Cancel. A run cuts the particles of the 24-bit
/// source picture out of their background into NumberWindow, outlined and numbered; nothing is
/// measured and the results table keeps its rows (which no longer count as results). Cancel
/// empties NumberWindow when this opening drew into it.
///
/// Settings: section "kont24" with the position of the window.
class ColourContoursWindow : public ParamsWindow<sift::ColourContoursParams> {
    Q_OBJECT
public:
    explicit ColourContoursWindow(ToolHost& main, QWidget* parent = nullptr);
    ~ColourContoursWindow() override;

    widgets::NumberTriple* levelTriple() const { return triple(0); }
    widgets::NumberTriple* filterTriple() const { return triple(1); }
    int lastLevel() const { return lastParams().level; }
    int lastFilter() const { return lastParams().filter; }

protected:
    void run(const sift::ColourContoursParams& params) override;
    void undoRun() override;
};

} // namespace siftlab
