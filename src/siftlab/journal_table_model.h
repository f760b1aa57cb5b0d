#pragma once

#include "journal/journal.h"

#include <QAbstractTableModel>

#include <vector>

namespace siftlab {

/// The analyses of the journal window's list, one row each: time, sample, operator, analysis,
/// particles, x10, x50, x90, span, unit, picture.
class JournalTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setAnalyses(std::vector<journal::Analysis> analyses);
    const std::vector<journal::Analysis>& analyses() const { return m_analyses; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<journal::Analysis> m_analyses;
};

} // namespace siftlab
