#pragma once

#include <QDialog>

class QFormLayout;
class QPushButton;

namespace sift::scan {
class ScannerSource;
}

namespace siftlab {

/// The scanner's options window, shown before a scan when "Показывать диалог TWAIN-драйвера
/// сканера" is checked: every active option of the open device (mode, depth, resolution, scan
/// area, the device's own extras) with an editor that fits it. A change goes to the device at
/// once and the list is built again, as one option may switch others on or off. "Сканировать"
/// accepts, "Отмена" rejects (the scan then takes nothing).
///
/// Editors are named after the device's option ("mode", "resolution", "tl-x", ...).
class DeviceOptionsDialog : public QDialog {
    Q_OBJECT
public:
    /// source must be open for the lifetime of the dialog.
    DeviceOptionsDialog(sift::scan::ScannerSource& source, QWidget* parent = nullptr);

    /// Builds the editors again from the device's options.
    void rebuild();

private:
    sift::scan::ScannerSource& m_source;
    QWidget* m_page = nullptr;
    QFormLayout* m_form = nullptr;
};

} // namespace siftlab
