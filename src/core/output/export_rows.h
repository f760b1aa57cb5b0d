#pragma once

#include "output/results_table.h"

#include <string>
#include <vector>

namespace sift {

/// The rows an export writes: the column titles, then the data rows read once, in order. A
/// results table in memory is one source; a results file read record by record is another, so
/// that an export never needs the whole table at once.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    virtual int columnCount() const = 0;
    /// Number of data rows (the title row not counted).
    virtual long dataRowCount() const = 0;
    /// The title of a column (row 0 of the table).
    virtual std::string title(int column) const = 0;
    /// True for a bran evaluation table (its titles carry no units).
    virtual bool isBranTable() const = 0;
    /// Greatest number of characters (not bytes) among the data cells; 0 without data rows.
    virtual int longestCell() = 0;
    /// Puts the cells of the next data row into cells (columnCount() of them); false after the
    /// last. Throws what reading the source throws.
    virtual bool nextRow(std::vector<std::string>& cells) = 0;
};

/// The rows of a results table in memory.
class TableRows final : public ExportRows {
public:
    explicit TableRows(const ResultsTable& table)
        : m_table(table)
    {
    }
    int columnCount() const override { return m_table.columnCount(); }
    long dataRowCount() const override { return m_table.rowCount() > 0 ? m_table.rowCount() - 1 : 0; }
    std::string title(int column) const override { return m_table.cell(column, 0); }
    bool isBranTable() const override { return m_table.isBranTable(); }
    int longestCell() override { return m_table.longestCell(); }
    bool nextRow(std::vector<std::string>& cells) override;

private:
    const ResultsTable& m_table;
    int m_next = 1;
};

} // namespace sift
