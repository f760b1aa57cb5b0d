/*
 * Presents the value lists as a read-only, six-column flat table. Column 0 is a 1-based record
 * number and columns 1 to 5 are the lists in order. A cell is formatted with formatGeneral and the
 * decimal separator only when a view asks for its display text.
 */
#include "value_table_model.h"

#include "stats/number_format.h"

namespace histogram {

ValueTableModel::ValueTableModel(sift::ValueLists values, int valuesPerRecord, char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent)
    , m_values(std::move(values))
    , m_valuesPerRecord(valuesPerRecord)
    , m_separator(decimalSeparator)
{
}

int ValueTableModel::rowCount(const QModelIndex& parent) const
{
    // The row count comes from the first list, so at least one list must exist. A valid parent has
    // no children because the table is flat.
    return parent.isValid() ? 0 : int(m_values[0].size());
}

int ValueTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant ValueTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::size_t row = std::size_t(index.row());
    if (index.column() == 0)
        return QString::number(row + 1);
    // Column c shows list c - 1.
    const std::size_t list = std::size_t(index.column() - 1);
    // A column past valuesPerRecord, or a row past the end of a shorter list, shows empty text.
    // With 4 values per record, column 5 maps to list 4, which is not below 4, so that column
    // stays blank.
    if (int(list) >= m_valuesPerRecord || row >= m_values[list].size())
        return QString();
    return QString::fromStdString(sift::formatGeneral(m_values[list][row], m_separator));
}

QVariant ValueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[] = { "Номер", "Длина", "Ширина", "Площадь", "Периметр", "Площадь (светл.)" };
    return section >= 0 && section < 6 ? QString(titles[section]) : QString();
}

} // namespace histogram
