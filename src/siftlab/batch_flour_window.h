#pragma once

#include "batch_window.h"

namespace siftlab {

/// The flour batch window (" Ситоскопия муки", object name "NGFForm"): the perimeter filter
/// (TB2/E2/UD2 in " Фильтр по площади ", 0 ... 100, default 10), defaults, OK and Cancel, over 1-bit
/// BMP files chosen in its open dialog ("Точечный рисунок (*.bmp)"); other pictures add no row.
///
/// Settings: section "nflour" with the position of the window.
class BatchFlourWindow : public BatchWindow {
    Q_OBJECT
public:
    explicit BatchFlourWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BatchFlourWindow() override;

    widgets::NumberTriple* filterTriple() const { return triple(0); }
};

} // namespace siftlab
