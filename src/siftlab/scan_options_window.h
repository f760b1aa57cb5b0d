#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace widgets {
class FormStorage;
}

namespace siftlab {

/// The scan options dialog: the scanner's own options window on or off, the transfer progress
/// on or off, the scan mode and resolution (each with an entry that leaves the choice to the
/// scanner's options window), and scanning straight into a file. Stores its controls in section
/// "scan options"; Cancel hides the dialog and reloads the section, so nothing changed is
/// written back when it is destroyed.
///
/// The scan command makes the dialog without showing it and calls loadStoredOptions() to read
/// the stored choices.
class ScanOptionsWindow : public QDialog {
    Q_OBJECT
public:
    /// Mode entries (CBMode): 0 lineart, 1 8-bit palette colour, 2 24-bit colour, 3 the scanner's.
    static constexpr int kModeFromScanner = 3;
    /// Resolution entries (CBDpi): 0 2400, 1 1200, 2 600, 3 300 dpi, 4 the scanner's.
    static constexpr int kDpiFromScanner = 4;
    /// The resolution of a CBDpi entry; 0 for the scanner's own.
    static double resolutionOfEntry(int entry);

    /// chooseScanner runs the choice of the scanner for BSelect (absent: the button does nothing).
    explicit ScanOptionsWindow(std::function<void()> chooseScanner, QWidget* parent = nullptr);
    ~ScanOptionsWindow() override;

    /// Reads section "scan options" into the controls, as when the dialog is shown.
    void loadStoredOptions();
    widgets::FormStorage& storage() { return *m_storage; }

    int modeEntry() const;
    int dpiEntry() const;
    bool showScannerDialog() const;
    bool showProgress() const;
    bool scanToFile() const;
    QString fileName() const;

    /// "Сканировать в файл" (CBFile): the file name and its button follow the check box.
    void scanToFileClicked();
    /// BFile: the file the scans go into, chosen in a file dialog (it need not exist).
    void chooseFile();
    /// BSelect: the choice of the scanner, then this dialog back in front.
    void chooseScanner();
    /// SBDefault: the designed values of every control.
    void restoreDefaults();
    /// After a choice in CBMode or CBDpi the focus leaves the list for its group.
    void listChosen();
    /// BtnCancel: hides the dialog and reloads the section, so nothing changed is saved.
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> m_chooseScanner;
    QGroupBox* m_modeGroup;
    QPushButton* m_select;
    QCheckBox* m_dialog;
    QCheckBox* m_progress;
    QComboBox* m_mode;
    QComboBox* m_dpi;
    QCheckBox* m_file;
    QLineEdit* m_fileName;
    QToolButton* m_browse;
    QToolButton* m_default;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::unique_ptr<widgets::FormStorage> m_storage; // last: its destructor writes the section
};

} // namespace siftlab
