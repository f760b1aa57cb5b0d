/*
 * Serves a results file as export rows without holding its values in memory, rereading it through
 * ResultsFileReader each time they are needed. The calls come in order: open, then scan to count
 * the records and test for whole values, then optionally convertToMillimetres, then longestCell
 * and nextRow. Each later pass rereads the file from the start and compares its record count with
 * the one scan found, throwing when they differ. convertToMillimetres stores per-column factors
 * that fillCells then applies to every cell.
 */
#include "output/results_file_rows.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sift {

ResultsFileRows::ResultsFileRows(char separator, std::size_t blockSize)
    : m_reader(blockSize)
    , m_separator(separator)
{
}

bool ResultsFileRows::open(const std::string& path)
{
    m_path = path;
    if (m_reader.open(path))
        return true;
    m_error = m_reader.error();
    return false;
}

bool ResultsFileRows::scan()
{
    std::array<double, kValueListCount> values {};
    const int perRecord = m_reader.valuesPerRecord();
    m_records = 0;
    m_wholeValues = true;
    while (m_reader.next(values)) {
        ++m_records;
        // Only the first perRecord entries are tested: 12 keeps the file whole, 12.5 marks it as
        // not pixels.
        for (int v = 0; v < perRecord; ++v)
            if (values[std::size_t(v)] != std::trunc(values[std::size_t(v)]))
                m_wholeValues = false;
    }
    m_error = m_reader.error();
    return m_error.empty();
}

std::string ResultsFileRows::title(int column) const
{
    ResultsTable titles;
    // Five values per record selects the titles that include the light-area column.
    titles.setParticleTitles(m_reader.valuesPerRecord() == 5);
    return titles.cell(column, 0);
}

void ResultsFileRows::fail(const std::string& why) const
{
    throw std::runtime_error(m_path + ": " + why);
}

template <typename Each> void ResultsFileRows::readAll(Each each)
{
    if (!m_reader.rewind())
        fail(m_reader.error());
    std::array<double, kValueListCount> values {};
    long row = 0;
    while (m_reader.next(values)) {
        // Stopping at m_records + 1 lets a file that grew fail the count check below instead of
        // being read to its new end.
        if (++row > m_records)
            break;
        each(row, values);
    }
    if (!m_reader.error().empty())
        fail(m_reader.error());
    // Fewer records than scan counted means the file shrank between readings.
    if (row != m_records)
        fail("файл изменился во время чтения.");
}

void ResultsFileRows::fillCells(
    long row, const std::array<double, kValueListCount>& values, std::vector<std::string>& cells) const
{
    const int columns = columnCount();
    cells.resize(std::size_t(columns));
    // Column 0 holds the row number, so column c shows value c - 1.
    cells[0] = std::to_string(row);
    for (int c = 1; c < columns; ++c) {
        cells[std::size_t(c)] = formatMillimetres(values[std::size_t(c - 1)], m_separator);
        // m_factors is indexed by column; its entry 0 is never used.
        if (!m_factors.empty())
            cells[std::size_t(c)] = pixelsToMillimetres(cells[std::size_t(c)], m_factors[std::size_t(c)], m_separator);
    }
}

void ResultsFileRows::convertToMillimetres(const MillimetreScale& scale)
{
    const int columns = columnCount();
    const std::vector<ConversionFactor> factors = columnFactors(columns, scale);
    // converting[0] stays 0 because column 0 is the row number, not a value.
    std::vector<double> converting(static_cast<std::size_t>(columns));
    for (int c = 1; c < columns; ++c)
        converting[std::size_t(c)] = factors[std::size_t(c)].factor;

    // The table conversion names the first bad cell column by column: keep each column's first.
    std::vector<std::string> firstError(static_cast<std::size_t>(columns));
    int longest = 0;
    std::vector<std::string> cells;
    readAll([&](long row, const std::array<double, kValueListCount>& values) {
        // The width is measured here on the converted text, and m_longest is set from it, so
        // longestCell need not read the file again.
        longest = std::max(longest, int(std::to_string(row).size()));
        for (int c = 1; c < columns; ++c) {
            const std::string pixels = formatMillimetres(values[std::size_t(c - 1)], m_separator);
            try {
                const std::string mm = pixelsToMillimetres(pixels, converting[std::size_t(c)], m_separator);
                longest = std::max(longest, int(utf8Length(mm)));
            } catch (const UnitsError& e) {
                if (firstError[std::size_t(c)].empty())
                    firstError[std::size_t(c)] = unitsCellName(c, row) + e.what();
            }
        }
    });
    // Errors are thrown only after the whole pass, taking the lowest column that had one: a bad
    // cell in column 1 at row 9 wins over one in column 2 at row 1.
    for (const std::string& error : firstError)
        if (!error.empty())
            throw UnitsError(error);
    // The factors are stored only once every cell has converted, so a failed conversion leaves the
    // rows in the file's units.
    m_factors = std::move(converting);
    m_longest = longest;
}

int ResultsFileRows::longestCell()
{
    // The result is cached, and convertToMillimetres may already have set it.
    if (!m_longest) {
        int longest = 0;
        std::vector<std::string> cells;
        readAll([&](long row, const std::array<double, kValueListCount>& values) {
            fillCells(row, values, cells);
            for (const std::string& cell : cells)
                longest = std::max(longest, int(utf8Length(cell)));
        });
        m_longest = longest;
    }
    return *m_longest;
}

bool ResultsFileRows::nextRow(std::vector<std::string>& cells)
{
    // The first call rewinds past whatever earlier passes read; m_written stays -1 until then.
    if (m_written < 0) {
        if (!m_reader.rewind())
            fail(m_reader.error());
        m_written = 0;
    }
    std::array<double, kValueListCount> values {};
    if (!m_reader.next(values)) {
        if (!m_reader.error().empty())
            fail(m_reader.error());
        // The file ended before the counted records were written.
        if (m_written != m_records)
            fail("файл изменился во время чтения.");
        return false;
    }
    // The file holds more records than scan counted.
    if (++m_written > m_records)
        fail("файл изменился во время чтения.");
    fillCells(m_written, values, cells);
    return true;
}

} // namespace sift
