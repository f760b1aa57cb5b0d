#pragma once

#include "parameter_window.h"

#include "analysis/binary_contours.h"

namespace siftlab {

/// The contour window for a binary picture (" Контур"): the perimeter filter (TB2/E2/UD2,
/// 0 ... 1000, default 10), preview SB2, OK and Cancel. A run outlines, fills and numbers the
/// particles of the 1-bit source picture in NumberWindow; nothing is measured and the results
/// table keeps its rows (which no longer count as results). Cancel empties NumberWindow when this
/// opening drew into it.
///
/// Settings: section "kont1" with the position of the window.
class BinaryContoursWindow : public ParamsWindow<sift::BinaryContoursParams> {
    Q_OBJECT
public:
    explicit BinaryContoursWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BinaryContoursWindow() override;

    widgets::NumberTriple* filterTriple() const { return triple(0); }
    int lastFilter() const { return lastParams().filter; }

protected:
    void run(const sift::BinaryContoursParams& params) override;
    void undoRun() override;
};

} // namespace siftlab
