#pragma once

#include "imaging/effects.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace widgets {
class NumberTriple;
class UpDown;
} // namespace widgets

namespace siftlab {

class ToolHost;
class Workspace;

/// The picture adjustment window (" Настройка изображения"): six effects, one group each with a
/// trackbar TB<g>, an edit E<g> with its up-down UD<g> and a preview button SB<g> (g = 1 contrast,
/// 2 brightness, 3 saturation, 4 illumination, 5 smoothing, 6 partial inversion), plus "Восстановить",
/// "Применить", OK and "Отмена". No stored settings.
///
/// It works on the 24-bit source picture in place. The picture as the window opened it is in the
/// restore buffer, and every preview starts from there, so two previews in a row show only the
/// second; "Применить" makes the picture shown the new starting point, which is how effects stack.
/// Changing one group sets the other five to 0, so at most one effect is pending. Esc stops a
/// running smoothing (the picture then comes back from the restore buffer).
class AdjustmentWindow : public QDialog {
    Q_OBJECT
public:
    explicit AdjustmentWindow(ToolHost& main, QWidget* parent = nullptr);
    ~AdjustmentWindow() override;

    /// The image window's "&Настройка" after its depth check: a 4- or 8-bit picture is converted to
    /// 24 bits, the window is shown modally, and after a Cancel the converted picture is read again
    /// from its source; the image hints are refreshed.
    static void showFor(ToolHost& main);

    widgets::NumberTriple* group(int g) const { return m_triples[std::size_t(g - 1)]; }
    QSlider* TB(int g) const;
    QLineEdit* E(int g) const;
    widgets::UpDown* UD(int g) const;
    QToolButton* SB(int g) const { return m_previews[std::size_t(g - 1)]; }
    QPushButton* BtnRestore() const { return m_restore; }
    QPushButton* BtnApply() const { return m_apply; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }
    bool isRunning() const { return m_running; }

    /// The preview button of group g: copies the edit into the trackbar, then previews.
    void SBClick(int g);
    void BtnApplyClick();
    void BtnRestoreClick();
    void confirm();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    /// The trackbar of group g moved: the other five go to 0.
    void groupChanged(int g);
    void resetAll();
    void copyEditsToTrackBars();
    void runNonZeroEffects();
    void preview(int g);
    void setControlsEnabled(bool enabled);

    ToolHost& m_main;
    Workspace& m_ws;
    std::array<QGroupBox*, 6> m_groups {};
    std::array<widgets::NumberTriple*, 6> m_triples {};
    std::array<QToolButton*, 6> m_previews {};
    QPushButton* m_restore;
    QPushButton* m_apply;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_width = 0; // of the source picture when the window opened
    int m_height = 0;
    bool m_resetting = false;
    bool m_running = false;
    bool m_closed = false;
};

} // namespace siftlab
