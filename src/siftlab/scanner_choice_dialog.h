#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace siftlab {

/// The choice of the scanner to use by default: the devices the device manager lists now, the
/// remembered one selected. OK keeps the selection (chosenDevice()).
class ScannerChoiceDialog : public QDialog {
    Q_OBJECT
public:
    /// names: the manager's device names; shown: what the user reads for each.
    ScannerChoiceDialog(
        const QStringList& names, const QStringList& shown, const QString& remembered, QWidget* parent = nullptr);

    /// The manager's name of the selected device; empty when none is selected.
    QString chosenDevice() const;
    QListWidget* list() const { return m_list; }

private:
    QStringList m_names;
    QListWidget* m_list;
};

} // namespace siftlab
