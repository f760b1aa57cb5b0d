#pragma once

#include "batch_grain_window.h"

namespace siftlab {

/// The groats batch window (" Ситоскопия крупы (недодир)", object name "NGNForm"): the grain batch
/// window with the inner level (TB3/E3/UD3 in " Внутренний уровень ", up to 255, default 70), whose
/// lower bound follows the recognition level + 1 (45 as the window is created); the table gets the
/// light area as a sixth column.
///
/// Settings: section "ncroup", the keys of "ngrain" and E3.Text, TB3.Position, UD3.Position.
class BatchGroatsWindow : public BatchGrainWindow {
    Q_OBJECT
public:
    explicit BatchGroatsWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BatchGroatsWindow() override;

    widgets::NumberTriple* innerTriple() const { return triple(2); }
};

} // namespace siftlab
