#pragma once

#include "output/results_table.h"

#include <QAbstractTableModel>

namespace siftlab {

/// The results grid for a QTableView, over the core's ResultsTable (the cells are the only store
/// of results; nothing is copied into items). Table row 0 holds the column titles and is shown
/// as the horizontal header; table row r (r >= 1) is model row r - 1.
///
/// Change the table only through update(), which resets the views around the change.
class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultsTableModel(QObject* parent = nullptr);

    const sift::ResultsTable& table() const { return m_table; }
    /// Runs change(table) between beginResetModel and endResetModel.
    template <typename F> void update(F&& change)
    {
        beginResetModel();
        change(m_table);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    sift::ResultsTable m_table;
};

} // namespace siftlab
