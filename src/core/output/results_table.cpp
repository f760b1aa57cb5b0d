#include "output/results_table.h"

#include <algorithm>

namespace sift {

void ResultsTable::reset()
{
    m_rows = 2;
    m_columns = 5;
    // A fresh block: the cells of a large table that came before are released, not kept as capacity.
    m_cells = decltype(m_cells)(std::size_t(m_rows) * std::size_t(m_columns));
}

void ResultsTable::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    m_cells.resize(std::size_t(rows) * std::size_t(m_columns));
    m_rows = rows;
}

void ResultsTable::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    decltype(m_cells) cells(std::size_t(m_rows) * std::size_t(columns));
    const int keep = std::min(columns, m_columns);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)]
                = std::move(m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)]);
    m_cells = std::move(cells);
    m_columns = columns;
}

const std::string& ResultsTable::cell(int col, int row) const
{
    static const std::string empty;
    if (col < 0 || row < 0 || col >= m_columns || row >= m_rows)
        return empty;
    return m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(col)];
}

void ResultsTable::setCell(int col, int row, std::string text)
{
    if (col < 0 || row < 0 || col >= m_columns || row >= m_rows)
        return;
    m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(col)] = std::move(text);
}

void ResultsTable::setParticleTitles(bool light)
{
    static const char* const titles[] = { "№", "Длина", "Ширина", "Площадь", "Периметр", "Площадь (светл.)" };
    const int count = light ? 6 : 5;
    if (m_columns < count)
        setColumnCount(count);
    if (m_rows < 1)
        setRowCount(1);
    for (int c = 0; c < count; ++c)
        setCell(c, 0, titles[c]);
}

int ResultsTable::longestCell() const
{
    std::size_t longest = 0;
    for (int r = 1; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            longest = std::max(longest, utf8Length(cell(c, r)));
    return int(longest);
}

std::size_t utf8Length(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace sift
