#pragma once

#include <QDialog>

#include <memory>

namespace widgets {
class FormStorage;
}
namespace widgets {
class NumberTriple;
}
class QPushButton;
class QToolButton;

namespace siftlab {

class Workspace;

/// The JPEG compression dialog of "Сохранить как...": the compression ratio 0 ... 100 % in the
/// triple E2 / UD2 / TB2 (the JPEG quality is 100 - ratio). Stores TB2.Position, UD2.Position
/// and E2.Text in section "jpg": read when shown, written when destroyed. Cancel hides the dialog
/// and reloads the section, so nothing changed is written back.
class JpegQualityWindow : public QDialog {
    Q_OBJECT
public:
    /// The settings of the window's section.
    widgets::FormStorage& storage() const { return *m_storage; }
    explicit JpegQualityWindow(Workspace& workspace, QWidget* parent = nullptr);
    ~JpegQualityWindow() override;

    /// The compression ratio: the trackbar position.
    int ratio() const;
    widgets::NumberTriple* triple() const { return m_triple; }

    void restoreDefaults();
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    widgets::NumberTriple* m_triple;
    QToolButton* m_default;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::unique_ptr<widgets::FormStorage> m_storage; // last: its destructor writes the section
};

} // namespace siftlab
