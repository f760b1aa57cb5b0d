#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace widgets {
class FormStorage;
}
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace siftlab {

class ToolHost;

/// The export window of "Экспорт": writes the results table in one of five formats (DIF, RTF,
/// tab-separated text, fixed-width text, CSV) to a file the user names, or to a new temporary file
/// TMP<n>.<ext> in the system's temporary folder that is then opened with its associated
/// program. RBRus / RBEng choose the decimal separator of millimetre values.
///
/// Stores CBFormat.ItemIndex, RBOpen.Checked, RBFile.Checked, RBEng.Checked and RBRus.Checked in
/// section "export" (read when shown, written when destroyed; the position is not restored).
/// Cancel hides the window and reloads the section, so nothing changed is written back.
class ExportWindow : public QDialog {
    Q_OBJECT
public:
    /// The settings of the window's section.
    widgets::FormStorage& storage() const { return *m_storage; }
    explicit ExportWindow(ToolHost& main, QWidget* parent = nullptr);
    ~ExportWindow() override;

    QComboBox* CBFormat() const { return m_format; }
    QRadioButton* RBRus() const { return m_rus; }
    QRadioButton* RBEng() const { return m_eng; }
    QRadioButton* RBOpen() const { return m_open; }
    QRadioButton* RBFile() const { return m_file; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

    /// OK: exports with the current choices, then the window closes.
    void confirm();
    /// Cancel: hides the window, reloads its settings and closes it.
    void cancel();
    /// After a choice in the format list the focus goes to the list's group box.
    void formatChosen();

    /// The file the last OK wrote (empty when nothing was written).
    const QString& exportedFile() const { return m_exportedFile; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Writes the table into fileName; false after the error box.
    bool writeFile(const QString& fileName, int format, bool decimalComma);

    ToolHost& m_main;
    QGroupBox* m_formatGroup;
    QComboBox* m_format;
    QRadioButton* m_rus;
    QRadioButton* m_eng;
    QRadioButton* m_open;
    QRadioButton* m_file;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_exportedFile;
    std::unique_ptr<widgets::FormStorage> m_storage; // last: its destructor writes the section
};

} // namespace siftlab
