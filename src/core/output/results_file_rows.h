#pragma once

#include "output/export_rows.h"
#include "output/results_reader.h"
#include "output/units.h"

#include <optional>
#include <string>
#include <vector>

namespace sift {

/// A results file as the rows of an export, read record by record so that a file of any size
/// takes the same memory. The rows are what the results window shows for the file: the particle
/// number 1, 2, ... in column 0 and the values as millimetre text (formatMillimetres with the
/// given separator; whole values print as whole numbers), under the particle titles.
///
/// The file is read more than once: scan() checks it whole before anything is written, a unit
/// conversion and the fixed-width column size read it again, and writing reads it last. A file
/// that changes between the readings is refused (nextRow throws).
class ResultsFileRows final : public ExportRows {
public:
    explicit ResultsFileRows(char separator, std::size_t blockSize = std::size_t(1) << 20);

    /// Opens the file; false with error() (the file and the system's reason) when it cannot be.
    bool open(const std::string& path);
    /// Reads every record once: counts them and notes whether all values are whole. false with
    /// error() (the reader's message: a bad token with its line, a read error) on a bad file.
    bool scan();
    const std::string& error() const { return m_error; }
    /// True when every value is a whole number: the file is in pixels.
    bool unitsArePixels() const { return m_wholeValues; }
    /// Writes the values in millimetres: every value of a pixel file converted at scale exactly as
    /// convertToMillimetres converts the table. Reads the file once more to check every value
    /// first; throws UnitsError naming the first cell (column by column) that cannot be converted.
    void convertToMillimetres(const MillimetreScale& scale);

    int columnCount() const override { return m_reader.valuesPerRecord() + 1; }
    long dataRowCount() const override { return m_records; }
    std::string title(int column) const override;
    bool isBranTable() const override { return false; }
    int longestCell() override;
    bool nextRow(std::vector<std::string>& cells) override;

private:
    // Reads every record from the start, calling each(row, values) with the row 1, 2, ...;
    // throws std::runtime_error for a read error or a file that no longer has m_records records.
    template <typename Each> void readAll(Each each);
    void fillCells(long row, const std::array<double, kValueListCount>& values, std::vector<std::string>& cells) const;
    [[noreturn]] void fail(const std::string& why) const;

    ResultsFileReader m_reader;
    std::string m_path;
    char m_separator;
    std::string m_error;
    long m_records = 0;
    bool m_wholeValues = true;
    std::optional<int> m_longest;
    std::vector<double> m_factors; // per column when converting to millimetres, else empty
    long m_written = -1; // rows handed out by nextRow; -1 before the first call
};

} // namespace sift
