#pragma once

#include "output/results_reader.h"
#include "stats/file_stats.h"

#include <QWidget>

class QTableView;
class QTableWidget;

namespace histogram {

class ValueTableModel;

/// The file statistics window: every record of the load, and per quantity its maximum, minimum
/// and mean, with the number of particles.
class FileStatisticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit FileStatisticsWindow(QWidget* parent = nullptr);

    /// Fills the window from the value lists in file order and their statistics (computed from
    /// the same lists; nothing when the first list is empty).
    void fill(const sift::ValueLists& values, int valuesPerRecord, const sift::FileStats& stats, char decimalSeparator);

    QTableView* Grid1;
    QTableWidget* Grid2;
    QTableWidget* Grid3;

private:
    ValueTableModel* m_model = nullptr;
};

} // namespace histogram
