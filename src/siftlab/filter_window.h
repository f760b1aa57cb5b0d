#pragma once

#include "analysis_tool_window.h"

class QGroupBox;
class QRadioButton;
class QSlider;

namespace siftlab {

/// The filter window (" Фильтрация изображения"): the median filter (levels 1 ... 4, windows
/// 3 x 3 ... 9 x 9) or the linear filter (1 ... 10 passes), chosen with RB1 / RB2 in group GB1, the
/// level on trackbar TB1 in group GB2. Each type remembers its own level in its radio button's tag
/// while the other type is chosen.
///
/// It filters the source picture in place. The first run saves the picture into the restore buffer
/// and every later run starts from there; the run record (type and level of the last completed
/// run) keeps a preview with the same settings from filtering twice. SB1 or Ctrl+W previews, SB2 or
/// Ctrl+D sets the defaults, Ctrl+Z brings back the unfiltered picture, Esc stops a run (which then
/// restores the picture). OK keeps the result (filtering first when the settings changed), Cancel
/// brings back the picture as it was before the first run. Settings: section "filter" with the
/// window position; nothing of a Cancel's changes is kept.
class FilterWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    /// Filter types of the run record.
    enum RunType { None = 0, Linear = 1, Median = 2 };

    explicit FilterWindow(ToolHost& main, QWidget* parent = nullptr);
    ~FilterWindow() override;

    QRadioButton* RB1() const { return m_median; }
    QRadioButton* RB2() const { return m_linear; }
    QSlider* TB1() const { return m_level; }
    QGroupBox* GB2() const { return m_levelGroup; }
    RunType lastType() const { return m_lastType; }
    int lastLevel() const { return m_lastLevel; }

    /// RB1 chosen: RB2 keeps the current level; the trackbar goes to 1 ... 4 at RB1's level.
    void RB1Click();
    /// RB2 chosen: RB1 keeps the current level; the trackbar goes to 1 ... 10 at RB2's level.
    void RB2Click();
    /// SB1, Ctrl+W: runs the chosen filter (nothing when the picture shown was made with it).
    void runPreview() { run(); }
    void restoreDefaults() override;
    /// Ctrl+Z: the unfiltered picture back, run record cleared.
    void undo();
    void confirm() override;
    void cancel() override;

protected:
    void previewClick() override { run(); }
    void whenClosed() override;

private:
    void run();
    void applyTypeRange(bool median);

    QGroupBox* m_typeGroup;
    QRadioButton* m_median;
    QRadioButton* m_linear;
    QGroupBox* m_levelGroup;
    QSlider* m_level;
    RunType m_lastType = None;
    int m_lastLevel = 0;
    bool m_bufferSaved = false;
};

} // namespace siftlab
