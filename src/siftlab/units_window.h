#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace widgets {
class UpDown;
}

namespace siftlab {

/// The units dialog of "Единицы измерения": pixels or millimetres (RBpix / RBmm) and the decimal
/// places of the conversion factors (the edit E1 with its up-down UDmm, 1 ... 10). The places
/// can only be chosen on the way to millimetres; the way back reuses the places of that
/// conversion, so changeUnits disables them while the table holds millimetres. Stores no
/// settings; Esc is Cancel.
class UnitsWindow : public QDialog {
    Q_OBJECT
public:
    explicit UnitsWindow(QWidget* parent = nullptr);

    /// Checks RBpix (true) or RBmm and enables the places only for pixels.
    void setUnitsArePixels(bool pixels);
    /// RBpix is checked.
    bool pixelsChosen() const;
    /// The places: the up-down's position, taking a number typed into E1 (clipped to 1 ... 10).
    int places() const;
    void setPlaces(int places);

    QRadioButton* RBpix() const { return m_pix; }
    QRadioButton* RBmm() const { return m_mm; }
    QLineEdit* E1() const { return m_edit; }
    widgets::UpDown* UDmm() const { return m_upDown; }
    QLabel* STmm() const { return m_label; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* m_pix;
    QRadioButton* m_mm;
    QLineEdit* m_edit;
    widgets::UpDown* m_upDown;
    QLabel* m_label;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace siftlab
