#pragma once

#include "output/results_reader.h"

#include <QAbstractTableModel>

namespace histogram {

/// The records of a load as a table: the record number, then length, width, area, perimeter and
/// light area. Cells are formatted when shown, so a million records cost no widgets and no strings.
class ValueTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ValueTableModel(sift::ValueLists values, int valuesPerRecord, char decimalSeparator, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    sift::ValueLists m_values;
    int m_valuesPerRecord;
    char m_separator;
};

} // namespace histogram
