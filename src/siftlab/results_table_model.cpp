/*
 * Exposes the core's ResultsTable to Qt views by reading its cells on demand. The horizontal
 * header reads table row 0, and every model row reads the table row below it.
 */
#include "results_table_model.h"

namespace siftlab {

ResultsTableModel::ResultsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const
{
    // A table with 5 rows gives 4 model rows; max keeps a table without rows from giving -1.
    return parent.isValid() ? 0 : std::max(0, m_table.rowCount() - 1);
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // cell takes the column first; model row 0 reads table row 1.
    if (role == Qt::DisplayRole)
        return QString::fromStdString(m_table.cell(index.column(), index.row() + 1));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(m_table.cell(section, 0));
    // Row headers count from 1, so model row 0 is numbered "1".
    return QString::number(section + 1);
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex& index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace siftlab
