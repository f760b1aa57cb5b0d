#pragma once

#include <QDialog>

#include <memory>

namespace widgets {
class ColourBox;
}
namespace widgets {
class FormStorage;
}
class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace siftlab {

class Workspace;

/// The display options dialog (" Настройки"): the colours the analyses draw with (CFill1 dark
/// fill, CFill2 light fill, CLine lines, CText numbers), numbers on a transparent background
/// (BFon), the source picture's background (RBBlack / RBWhite) and the splash screen check box
/// (BLogo). OK copies the options into the workspace; Cancel discards the changes.
///
/// Settings: section "options" (no window position), restored when the dialog is created and
/// written when it is destroyed. These are the keys applyStoredOptions reads.
class DisplayOptionsWindow : public QDialog {
    Q_OBJECT
public:
    /// The settings of the window's section.
    widgets::FormStorage& storage() const { return *m_storage; }
    DisplayOptionsWindow(Workspace& workspace, QWidget* parent = nullptr);
    ~DisplayOptionsWindow() override;

    widgets::ColourBox* CFill1() const { return m_fill1; }
    widgets::ColourBox* CFill2() const { return m_fill2; }
    widgets::ColourBox* CLine() const { return m_line; }
    widgets::ColourBox* CText() const { return m_text; }
    QCheckBox* BFon() const { return m_transparent; }
    QCheckBox* BLogo() const { return m_logo; }
    QRadioButton* RBBlack() const { return m_black; }
    QRadioButton* RBWhite() const { return m_white; }
    QToolButton* SBDefault() const { return m_default; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

    /// Focus to the group box that holds the colour box (the "Select" event of the four boxes).
    void colourChosen(widgets::ColourBox* box);
    void blackBackgroundChosen();
    void whiteBackgroundChosen();
    void restoreDefaults();
    /// Copies the colours, the transparent text background and the background into the
    /// workspace; closes with OK.
    void confirm();
    /// Hides the dialog, reloads its stored values so that nothing changed is written back,
    /// closes with Cancel.
    void cancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Workspace& m_ws;
    widgets::ColourBox* m_fill1;
    widgets::ColourBox* m_fill2;
    widgets::ColourBox* m_line;
    widgets::ColourBox* m_text;
    QCheckBox* m_transparent;
    QCheckBox* m_logo;
    QRadioButton* m_black;
    QRadioButton* m_white;
    QToolButton* m_default;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::unique_ptr<widgets::FormStorage> m_storage; // last: its destructor writes the section
};

} // namespace siftlab
