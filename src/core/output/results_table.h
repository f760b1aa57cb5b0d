#pragma once

#include "analysis/particle_measure.h"
#include "base/pixel_allocator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sift {

/// The results grid as data: rows of text cells, row 0 the column titles, one particle per row
/// from row 1 on. The cells are the only store of measured values: unit conversion, saving,
/// export and the hand-off to the histogram program parse them back from here.
///
/// An analysis's table (setParticleRows) keeps its rows as numbers and writes a cell's text when the
/// cell is read: a million particles would otherwise make five million strings, most of them never
/// shown. Any change below the titles turns the table into text cells first; a reader cannot tell the
/// two apart.
class ResultsTable {
public:
    /// A reset table: 2 rows, 5 columns, all cells empty.
    ResultsTable() { reset(); }

    /// Row count 2, column count 5, every cell empty.
    void reset();

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    /// Changes the row count; new cells are empty, cut rows are dropped.
    void setRowCount(int rows);
    /// Changes the column count; new cells are empty.
    void setColumnCount(int columns);

    /// Text of cell (col, row); empty for cells outside the table. Note the grid order: column first.
    std::string cell(int col, int row) const;
    /// Sets the text of cell (col, row); ignored outside the table.
    void setCell(int col, int row, std::string text);

    /// Writes the single-picture titles "№", "Длина", "Ширина", "Площадь", "Периметр" and, with
    /// light = true, "Площадь (светл.)" into row 0 (the column count is raised to fit).
    void setParticleTitles(bool light);

    /// Makes this the table of an analysis's rows: the titles of setParticleTitles(light) in row 0 (6
    /// columns with light, else 5), then a row per particle with its number, length, width, area,
    /// perimeter (and light area, empty for a row without one) as decimal text.
    void setParticleRows(ParticleRows rows, bool light);

    /// True when cell (0, 1) is not empty: the table holds results.
    bool hasData() const { return !cell(0, 1).empty(); }
    /// True for a bran evaluation table (cell (0, 0) is "Файл").
    bool isBranTable() const { return cell(0, 0) == "Файл"; }
    /// Greatest number of characters (not bytes) among the cells of rows 1 onwards; 0 without data rows.
    int longestCell() const;

    /// Same size and the same text in every cell.
    bool operator==(const ResultsTable& other) const;

private:
    // Turns rows held as numbers into text cells.
    void makeText();

    int m_rows = 0;
    int m_columns = 0;
    // Row-major, m_rows * m_columns; while m_numeric only row 0. A large table (200 000 particles make
    // 32 MB of cells) comes on populated huge pages: faulting it in page by page cost several times
    // more than filling it.
    std::vector<std::string, PixelAllocator<std::string>> m_cells;
    // Rows 1 .. m_rows - 1 as numbers, while m_numeric.
    ParticleRows m_particles;
    bool m_numeric = false;
};

/// Number of UTF-8 code points in text (continuation bytes are not counted).
std::size_t utf8Length(const std::string& text);

} // namespace sift
