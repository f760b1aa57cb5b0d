/*
 * Reads an in-memory table one data row at a time.
 */
#include "output/export_rows.h"

namespace sift {

bool TableRows::nextRow(std::vector<std::string>& cells)
{
    // m_next starts at 1, which skips the title row.
    if (m_next >= m_table.rowCount())
        return false;
    cells.resize(std::size_t(m_table.columnCount()));
    for (int c = 0; c < m_table.columnCount(); ++c)
        cells[std::size_t(c)] = m_table.cell(c, m_next);
    ++m_next;
    return true;
}

} // namespace sift
