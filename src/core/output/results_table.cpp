/*
 * Holds the results grid either as text cells or, after setParticleRows, as a title row of text
 * plus particle rows held as numbers, which become decimal text only when a cell is read. While
 * m_numeric, m_cells holds row 0 alone and rows 1 on come from m_particles through particleValue.
 * Resizing, or writing below row 0, first calls makeText, which builds a full text block, so the
 * two stores never need to be kept in step. longestCell and operator== read the numeric form
 * without converting it.
 */
#include "output/results_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace sift {

namespace {

// The value of column col of a particle row, if that cell has one.
std::optional<int64_t> particleValue(const ParticleMeasure& m, int col)
{
    // Columns 0 to 5 map to number, length, width, area, perimeter and light area; any further
    // column has no value and reads as an empty cell.
    switch (col) {
    case 0:
        return m.number;
    case 1:
        return m.length;
    case 2:
        return m.width;
    case 3:
        return m.area;
    case 4:
        return m.perimeter;
    case 5:
        return m.lightArea;
    default:
        return std::nullopt;
    }
}

std::string decimal(int64_t value)
{
    // 24 characters hold any int64_t, at most 19 digits and a sign, so to_chars has room for every
    // value.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    return std::string(digits, written.ptr);
}

} // namespace

void ResultsTable::reset()
{
    m_numeric = false;
    m_particles = ParticleRows(); // not = {}, which would keep the capacity
    m_rows = 2;
    m_columns = 5;
    // A fresh block: the cells of a large table that came before are released, not kept as capacity.
    m_cells = decltype(m_cells)(std::size_t(m_rows) * std::size_t(m_columns));
}

void ResultsTable::makeText()
{
    if (!m_numeric)
        return;
    // Row 0's titles are moved over and rows 1 on are filled from the numbers; for example, 3
    // particles in 5 columns give a block of 4 × 5 = 20 cells, 15 of them from m_particles.
    decltype(m_cells) cells(std::size_t(m_rows) * std::size_t(m_columns));
    for (int c = 0; c < m_columns; ++c)
        cells[std::size_t(c)] = std::move(m_cells[std::size_t(c)]);
    for (int r = 1; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if (const auto value = particleValue(m_particles[std::size_t(r - 1)], c))
                cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)] = decimal(*value);
    m_cells = std::move(cells);
    m_particles = ParticleRows(); // not = {}, which would keep the capacity
    m_numeric = false;
}

void ResultsTable::setParticleRows(ParticleRows rows, bool light)
{
    // reset leaves 5 columns, so setParticleTitles raises the count to 6 only when light is set.
    reset();
    setParticleTitles(light);
    // m_rows counts the particle rows too, so cell and setCell rely on m_numeric to know where a
    // row lives.
    m_cells.resize(std::size_t(m_columns)); // row 0 only
    m_rows = int(rows.size()) + 1;
    m_particles = std::move(rows);
    m_numeric = true;
}

void ResultsTable::setRowCount(int rows)
{
    makeText();
    // A negative count gives an empty table; resizing a row-major block keeps every remaining cell
    // in place because the column count is unchanged.
    rows = std::max(rows, 0);
    m_cells.resize(std::size_t(rows) * std::size_t(m_columns));
    m_rows = rows;
}

void ResultsTable::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    // The early return skips makeText, so a numeric table stays numeric; otherwise cells move to
    // the new stride, e.g. from 5 to 6 columns cell (2, 3) moves from index 17 to 20.
    if (columns == m_columns)
        return;
    makeText();
    decltype(m_cells) cells(std::size_t(m_rows) * std::size_t(columns));
    const int keep = std::min(columns, m_columns);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)]
                = std::move(m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)]);
    m_cells = std::move(cells);
    m_columns = columns;
}

std::string ResultsTable::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_columns || row >= m_rows)
        return {};
    // Numeric rows are formatted on every read and nothing is cached, which keeps cell const.
    if (m_numeric && row > 0) {
        const auto value = particleValue(m_particles[std::size_t(row - 1)], col);
        return value ? decimal(*value) : std::string();
    }
    return m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(col)];
}

void ResultsTable::setCell(int col, int row, std::string text)
{
    if (col < 0 || row < 0 || col >= m_columns || row >= m_rows)
        return;
    // A title write leaves a numeric table as it is; a write to any other row turns the whole
    // table into text first.
    if (row > 0)
        makeText();
    m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(col)] = std::move(text);
}

void ResultsTable::setParticleTitles(bool light)
{
    static const char* const titles[] = { "№", "Длина", "Ширина", "Площадь", "Периметр", "Площадь (светл.)" };
    const int count = light ? 6 : 5;
    // The column count is only raised, so a wider table keeps its extra columns; a table with no
    // rows gets row 0 so the titles have a place.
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
    if (m_numeric) {
        // Decimal text is one character a digit and sign: the widest value of each column decides.
        for (int c = 0; c < m_columns; ++c) {
            // Bounds start at 0; the longer text of the column's minimum and maximum wins, e.g.
            // values 7 and -120 give 4.
            int64_t low = 0, high = 0;
            for (const ParticleMeasure& m : m_particles)
                if (const auto value = particleValue(m, c)) {
                    low = std::min(low, *value);
                    high = std::max(high, *value);
                }
            longest = std::max({ longest, decimal(low).size(), decimal(high).size() });
        }
        return m_rows > 1 ? int(longest) : 0;
    }
    // Counting code points keeps each Cyrillic letter, two bytes in UTF-8, at one character.
    for (std::size_t i = std::size_t(m_columns); i < m_cells.size(); ++i) // rows 1 on, no copies
        longest = std::max(longest, utf8Length(m_cells[i]));
    return int(longest);
}

bool ResultsTable::operator==(const ResultsTable& other) const
{
    if (m_rows != other.m_rows || m_columns != other.m_columns)
        return false;
    // When either table is numeric every cell is formatted through cell, so a numeric table equals
    // a text table with the same text.
    if (!m_numeric && !other.m_numeric)
        return m_cells == other.m_cells;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if (cell(c, r) != other.cell(c, r))
                return false;
    return true;
}

std::size_t utf8Length(const std::string& text)
{
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a code point and every other byte starts one: "Длина"
    // has 10 bytes and 5 lead bytes.
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace sift
