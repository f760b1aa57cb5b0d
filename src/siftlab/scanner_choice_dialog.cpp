/*
 * Builds a modal list of devices, each row showing the user-facing text followed by the manager's
 * name in parentheses. The remembered device is preselected, or the first row when no name
 * matches. OK, a double click or Cancel end the dialog, and chosenDevice() maps the current row
 * back to the manager's name by its index.
 */
#include "scanner_choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace siftlab {

ScannerChoiceDialog::ScannerChoiceDialog(
    const QStringList& names, const QStringList& shown, const QString& remembered, QWidget* parent)
    : QDialog(parent)
    , m_names(names)
{
    setObjectName(QStringLiteral("ScannerChoiceDialog"));
    setWindowTitle(QStringLiteral("Выбрать устройство"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DeviceList"));
    for (int i = 0; i < names.size(); ++i) {
        // shown.value(i) yields an empty string when shown is shorter than names, so row i still
        // corresponds to names[i].
        m_list->addItem(shown.value(i) + QStringLiteral("  (") + names[i] + QStringLiteral(")"));
        if (names[i] == remembered)
            m_list->setCurrentRow(i);
    }
    // When no name matched the remembered one, the first row is selected, so OK yields a device
    // whenever the list has rows.
    if (m_list->currentRow() < 0 && !names.isEmpty())
        m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BtnOK"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BtnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Устройства ввода изображений:"), this));
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString ScannerChoiceDialog::chosenDevice() const
{
    const int row = m_list->currentRow();
    // The row indexes m_names, which keeps the order of the rows; row -1 on an empty list gives an
    // empty string, which selectSource treats as no choice.
    return row >= 0 && row < m_names.size() ? m_names[row] : QString();
}

} // namespace siftlab
