#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sift {

/// Number of value lists of the histogram program: 0 length, 1 width, 2 area, 3 perimeter, 4 light area.
constexpr int kValueListCount = 5;

/// The five value lists, indexed as above. Lists not in use are empty.
using ValueLists = std::array<std::vector<double>, kValueListCount>;

/// The values of one results file, in file order.
struct ResultsContent {
    ValueLists values;
    /// Numbers on the first line (4 or 5 for files the system writes; 0 for an empty file).
    int columnCount = 0;
    /// Values per record: 5 when the column count is greater than 4, else 4.
    int valuesPerRecord() const { return columnCount > 4 ? 5 : 4; }
    /// Number of records read (the length of the length list).
    std::size_t recordCount() const { return values[0].size(); }
};

/// Everything the histogram program loads: the value lists of the last load (or loads, when
/// appending), the comparison lists, the column count and the file resolution.
struct HistogramData {
    ValueLists values;
    ValueLists comparison;
    int columnCount = 0;
    /// Pixels per inch; changed only by a comparison file's header.
    int fileResolution = 600;
    int valuesPerRecord() const { return columnCount > 4 ? 5 : 4; }
    std::size_t recordCount() const { return values[0].size(); }
};

/// Outcome of reading a results file. On failure nothing in the target has changed.
struct ReadResult {
    bool ok = false;
    /// Russian text for the user when ok is false.
    std::string error;
};

/// Outcome of reading a comparison file.
struct CompareResult {
    enum class Status {
        Read, // the comparison lists were filled
        ColCount, // the header's column count differs from the loaded one; nothing changed
        Error, // unreadable file or bad token; nothing changed (see error)
    };
    Status status = Status::Error;
    /// The header's resolution differs from the file resolution held before the read ("DPI").
    bool resolutionDiffers = false;
    /// The two numbers of the header line, when it held them (0 otherwise).
    long headerResolution = 0;
    long headerColumns = 0;
    std::string error;
};

/// Parses the text of a results file into out (replacing its contents): the first line's numbers give
/// the column count, then records of 4 (or 5) values are read as a stream of tokens. Tokens are runs of
/// characters above code 32; character 26 ends the text; a value missing at the end reads as 0. A token
/// that is not a number in the fixed notation (point or comma as separator), a token longer than 64
/// characters and a negative value give ok = false with the line number in the message.
ReadResult parseResults(std::string_view text, ResultsContent& out);

/// Puts freshly parsed content into data: replaces the value lists, or appends to them when append is
/// set, takes the content's column count and empties the comparison lists. When appending a file with
/// a different number of values per record the lists are kept the same length: a new fifth list gets
/// 0 for the earlier records, and a fifth list that the new file lacks is dropped.
void applyResults(ResultsContent&& content, HistogramData& data, bool append);

/// Parses text as a results file and applies it to data (see parseResults and applyResults). data is
/// unchanged on failure.
ReadResult readResultsText(std::string_view text, HistogramData& data, bool append);

/// Largest results file loaded (by readWholeFile and readResultsFile, for the statistics and the
/// histogram program, which hold every value): 16 GiB. Its values (8 bytes each for every token of at least
/// two characters) could take four times as much memory, more than any machine this runs on has.
/// A fixed bound rather than one computed from the free memory: the answer is the same on every
/// machine and at every moment (free memory says little under overcommit, and a file that passes
/// it can still fail later), it is refused before anything is allocated, and an allocation that
/// fails below it is still reported ("Недостаточно памяти"). ResultsFileReader, which holds one
/// block, has no bound.
inline constexpr std::uint64_t kMaxResultsFileBytes = std::uint64_t(16) << 30;

/// Reads the whole file at path into text; false with a message (the file and the system's reason)
/// in error when it cannot be read.
bool readWholeFile(const std::string& path, std::string& text, std::string& error);

/// Reads a results file record by record through a buffer of a fixed size, for work that needs
/// each record once or twice in file order (an export): a file of any size takes the same memory,
/// so no size limit applies. It reads the same values and gives the same messages as parseResults
/// on the whole text.
class ResultsFileReader {
public:
    explicit ResultsFileReader(std::size_t blockSize = std::size_t(1) << 20);
    ~ResultsFileReader();
    ResultsFileReader(const ResultsFileReader&) = delete;
    ResultsFileReader& operator=(const ResultsFileReader&) = delete;

    /// Opens the file and reads the column count from its first line; false with error() set when
    /// the file cannot be opened or read. A bad token on the first line makes next() fail with it.
    bool open(const std::string& path);
    /// Goes back to the first record, for another pass; false with error() set on a read error.
    bool rewind();
    int columnCount() const;
    int valuesPerRecord() const { return columnCount() > 4 ? 5 : 4; }
    /// Reads the next record into values[0 .. valuesPerRecord() - 1] (the rest 0); false after the
    /// last record, and on a bad token or a read error, which leave their message in error().
    bool next(std::array<double, kValueListCount>& values);
    /// Empty, or why reading stopped.
    const std::string& error() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// readResultsText on the contents of the file at path, read block by block so that only the values
/// are held; a file over kMaxResultsFileBytes is refused before anything is read.
ReadResult readResultsFile(const std::string& path, HistogramData& data, bool append);

/// Reads a comparison file: a header line "resolution columns", the rest skipped, then records as in a
/// results file into the comparison lists. A header column count other than data.columnCount gives
/// Status::ColCount and changes nothing; otherwise resolutionDiffers tells whether the header's
/// resolution differs from data.fileResolution, which it then replaces. A header without two whole
/// numbers, a resolution below 1 or a bad token gives Status::Error and changes nothing.
CompareResult readComparisonText(std::string_view text, HistogramData& data);

/// readComparisonText on the contents of the file at path.
CompareResult readComparisonFile(const std::string& path, HistogramData& data);

} // namespace sift
