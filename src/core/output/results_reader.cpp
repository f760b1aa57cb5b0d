#include "output/results_reader.h"

#include "base/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sift {

namespace {

constexpr std::size_t kMaxTokenLength = 64;
constexpr unsigned char kEndOfFile = 26; // Ctrl+Z

/// Where a scanner gets more text from: a file read block by block. read() fills at most size bytes
/// and returns how many (0 at the end); it throws nothing, a read error is kept and ends the text.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    virtual std::size_t read(char* data, std::size_t size) = 0;
};

/// Walks the text of a results or comparison file token by token. The text ends at the first
/// Ctrl+Z character or at its real end. The text is either held whole by the caller or read from a
/// BlockSource into a buffer of a fixed size, so that a file of any size takes the same memory; the
/// buffer always holds a whole token of up to kMaxTokenLength + 1 characters and the character after
/// a CR, so both ways read the same tokens and count the same lines.
class TokenScanner {
public:
    explicit TokenScanner(std::string_view text)
        : m_pos(reinterpret_cast<const unsigned char*>(text.data()))
        , m_end(m_pos + text.size())
    {
        endAtCtrlZ(m_pos);
    }

    TokenScanner(BlockSource& source, std::size_t blockSize)
        : m_source(&source)
        , m_buffer(std::max(blockSize, 4 * kMaxTokenLength), '\0')
        , m_pos(bufferStart())
        , m_end(m_pos)
    {
    }

    TokenScanner(const TokenScanner&) = delete;
    TokenScanner& operator=(const TokenScanner&) = delete;

    bool atEnd() { return m_pos == m_end && !fill(1); }
    bool atLineEnd() { return atEnd() || *m_pos == '\r' || *m_pos == '\n'; }
    std::size_t line() const { return m_line; }

    /// Skips characters of code 32 or less other than CR and LF.
    void skipBlanks()
    {
        do {
            while (m_pos != m_end && *m_pos <= 32 && *m_pos != '\r' && *m_pos != '\n')
                ++m_pos;
        } while (m_pos == m_end && fill(1));
    }

    /// Skips every character of code 32 or less, line ends included.
    void skipBlanksAndLineEnds()
    {
        do {
            while (m_pos != m_end && *m_pos <= 32) {
                countLine();
                ++m_pos;
            }
        } while (m_pos == m_end && fill(1));
    }

    /// Skips the rest of the current line and its line end.
    void skipLine()
    {
        do {
            while (m_pos != m_end && *m_pos != '\r' && *m_pos != '\n')
                ++m_pos;
        } while (m_pos == m_end && fill(1));
        if (m_pos != m_end && *m_pos == '\r') {
            countLine();
            ++m_pos;
        }
        if (!atEnd() && *m_pos == '\n') {
            countLine();
            ++m_pos;
        }
    }

    /// The token at the current position (the whole run of characters above code 32); empty at a
    /// blank. Read from a source, a token longer than kMaxTokenLength comes back cut to
    /// kMaxTokenLength + 1 characters (enough to refuse it) and the rest of it is skipped. The view
    /// stays valid until the next call.
    std::string_view token()
    {
        fill(kMaxTokenLength + 1);
        const unsigned char* start = m_pos;
        while (m_pos != m_end && *m_pos > 32)
            ++m_pos;
        const std::string_view text(reinterpret_cast<const char*>(start), std::size_t(m_pos - start));
        if (m_pos != m_end || text.size() <= kMaxTokenLength)
            return text;
        // Too long and maybe not ended within the buffer: keep its start (before the buffer moves),
        // skip the rest.
        m_longToken.assign(text.substr(0, kMaxTokenLength + 1));
        while (fill(1)) {
            while (m_pos != m_end && *m_pos > 32)
                ++m_pos;
            if (m_pos != m_end)
                break;
        }
        return m_longToken;
    }

private:
    unsigned char* bufferStart() { return reinterpret_cast<unsigned char*>(m_buffer.data()); }

    // Ends the text at the first Ctrl+Z from `from` on.
    void endAtCtrlZ(const unsigned char* from)
    {
        if (from == m_end)
            return;
        const void* stop = std::memchr(from, kEndOfFile, std::size_t(m_end - from));
        if (stop != nullptr) {
            m_end = static_cast<const unsigned char*>(stop);
            m_source = nullptr;
        }
    }

    // Makes at least `need` characters available from the current position, as far as the text
    // goes; returns true when at least one is. Moves the buffered rest to the buffer's start, which
    // invalidates views of earlier tokens.
    bool fill(std::size_t need)
    {
        if (std::size_t(m_end - m_pos) >= need || m_source == nullptr)
            return m_pos != m_end;
        const std::size_t kept = std::size_t(m_end - m_pos);
        std::memmove(bufferStart(), m_pos, kept);
        m_pos = bufferStart();
        m_end = m_pos + kept;
        while (std::size_t(m_end - m_pos) < need && m_source != nullptr) {
            const std::size_t room = m_buffer.size() - std::size_t(m_end - bufferStart());
            const std::size_t n
                = m_source->read(reinterpret_cast<char*>(bufferStart()) + (m_end - bufferStart()), room);
            if (n == 0) {
                m_source = nullptr;
                break;
            }
            const unsigned char* added = m_end;
            m_end += n;
            endAtCtrlZ(added);
        }
        return m_pos != m_end;
    }

    // A line ends at LF, or at a CR that no LF follows.
    void countLine()
    {
        if (*m_pos == '\n')
            ++m_line;
        else if (*m_pos == '\r' && (!fill(2) || m_pos + 1 == m_end || m_pos[1] != '\n'))
            ++m_line;
    }

    BlockSource* m_source = nullptr;
    std::string m_buffer;
    std::string m_longToken;
    const unsigned char* m_pos;
    const unsigned char* m_end;
    std::size_t m_line = 1;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

enum class NumberStatus { Ok, NotANumber, OutOfRange };

/// Converts a token in the fixed notation: optional sign, digits, optional point and fraction
/// digits, optional exponent. At least one digit must stand before the exponent. A comma serves
/// as the point too: tokens end at blanks, so a comma inside one can only be a decimal comma (a
/// millimetre file saved where the comma is the decimal separator).
NumberStatus parseNumber(std::string_view token, double& value)
{
    // Whole numbers are what pixel files hold: convert them without the general parser.
    if (!token.empty() && token.size() <= 18) {
        std::uint64_t whole = 0;
        std::size_t i = 0;
        for (; i < token.size() && isDigit(token[i]); ++i)
            whole = whole * 10 + std::uint64_t(token[i] - '0');
        if (i == token.size()) {
            value = double(whole);
            return NumberStatus::Ok;
        }
    }

    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && (token[i] == '+' || token[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(token[i])) {
        ++i;
        ++digits;
    }
    std::size_t comma = std::string_view::npos;
    if (i < n && (token[i] == '.' || token[i] == ',')) {
        if (token[i] == ',')
            comma = i;
        ++i;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return NumberStatus::NotANumber;
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return NumberStatus::NotANumber;
    }
    if (i != n)
        return NumberStatus::NotANumber;

    // from_chars takes no leading plus sign and only the point.
    std::string withPoint;
    if (comma != std::string_view::npos) {
        withPoint = token;
        withPoint[comma] = '.';
        token = withPoint;
    }
    std::string_view digitsText = token[0] == '+' ? token.substr(1) : token;
    const auto [ptr, ec] = std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), value);
    if (ec == std::errc() && ptr == digitsText.data() + digitsText.size())
        return NumberStatus::Ok;
    if (ec == std::errc::result_out_of_range) {
        // Too small numbers become 0 (or a denormal); too large ones are refused.
        const std::string copy(digitsText);
        const double v = std::strtod(copy.c_str(), nullptr);
        if (std::isfinite(v)) {
            value = v;
            return NumberStatus::Ok;
        }
        return NumberStatus::OutOfRange;
    }
    return NumberStatus::NotANumber;
}

/// The token as printable text for a message: control and non-ASCII bytes become '?'.
std::string printable(std::string_view token)
{
    std::string out;
    for (char c : token)
        out += (c >= 32 && c < 127) ? c : '?';
    return out;
}

std::string formatValue(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string badTokenMessage(std::string_view token, std::size_t line, NumberStatus status)
{
    std::ostringstream text;
    text << "Ошибка чтения файла: «" << printable(token) << "» "
         << (status == NumberStatus::OutOfRange ? "— слишком большое число" : "не является числом") << " (строка "
         << line << ").";
    return text.str();
}

/// Reads one value token at the scanner's position into value; false with the message on a bad token.
/// A token longer than 64 characters is refused whole: read in pieces it would shift every later
/// value into the wrong column.
bool readValue(TokenScanner& scanner, double& value, std::string& error)
{
    const std::size_t line = scanner.line();
    const std::string_view tok = scanner.token();
    if (tok.size() > kMaxTokenLength) {
        error = "Ошибка чтения файла: значение «" + printable(tok.substr(0, 20)) + "…» длиннее "
            + std::to_string(kMaxTokenLength) + " знаков (строка " + std::to_string(line) + ").";
        return false;
    }
    const NumberStatus status = parseNumber(tok, value);
    if (status == NumberStatus::Ok)
        return true;
    error = badTokenMessage(tok, line, status);
    return false;
}

enum class RecordStatus { Read, End, Error };

/// Reads one record of perRecord values. A value that would be read at the end of the text reads
/// as 0; End when only blanks and line ends remain.
RecordStatus readRecord(TokenScanner& scanner, int perRecord, double* values, std::string& error)
{
    scanner.skipBlanksAndLineEnds();
    if (scanner.atEnd())
        return RecordStatus::End;
    for (int k = 0; k < perRecord; ++k) {
        scanner.skipBlanksAndLineEnds();
        double value = 0;
        const std::size_t line = scanner.line();
        if (!scanner.atEnd() && !readValue(scanner, value, error))
            return RecordStatus::Error;
        // A size below zero is no measurement; it would also stretch the classes without end.
        if (value < 0) {
            error = "Ошибка чтения файла: отрицательный размер " + formatValue(value) + " (строка "
                + std::to_string(line) + ").";
            return RecordStatus::Error;
        }
        values[k] = value;
    }
    return RecordStatus::Read;
}

/// Reads records of perRecord values into lists until only blanks and line ends remain.
bool readRecords(TokenScanner& scanner, int perRecord, ValueLists& lists, std::string& error)
{
    double values[kValueListCount] = {};
    for (;;) {
        switch (readRecord(scanner, perRecord, values, error)) {
        case RecordStatus::End:
            return true;
        case RecordStatus::Error:
            return false;
        case RecordStatus::Read:
            for (int k = 0; k < perRecord; ++k)
                lists[std::size_t(k)].push_back(values[k]);
            break;
        }
    }
}

/// The column count: the number of values on the first line. Beyond any real count it stops
/// growing (only "more than four" matters to the readers).
bool readColumnCount(TokenScanner& scanner, int& count, std::string& error)
{
    count = 0;
    for (;;) {
        scanner.skipBlanks();
        if (scanner.atLineEnd())
            return true;
        double ignored = 0;
        if (!readValue(scanner, ignored, error))
            return false;
        if (count < 1000000)
            ++count;
    }
}

/// Reads a whole number token (optional sign and digits only) into value.
bool readWhole(TokenScanner& scanner, long& value)
{
    scanner.skipBlanksAndLineEnds();
    if (scanner.atEnd())
        return false;
    std::string_view tok = scanner.token();
    if (!tok.empty() && tok[0] == '+')
        tok.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), value);
    return ec == std::errc() && ptr == tok.data() + tok.size() && !tok.empty();
}

} // namespace

ReadResult parseResults(std::string_view text, ResultsContent& out)
{
    ResultsContent content;
    std::string error;
    {
        TokenScanner firstLine(text);
        if (!readColumnCount(firstLine, content.columnCount, error))
            return { false, error };
    }

    // Read again from the start, as a stream of records.
    TokenScanner scanner(text);
    const int perRecord = content.valuesPerRecord();
    // Reserve by a cheap estimate so that large files do not grow the lists many times over.
    const std::size_t estimate = text.size() / std::size_t(perRecord * 4 + 2);
    for (int k = 0; k < perRecord; ++k)
        content.values[std::size_t(k)].reserve(estimate);
    if (!readRecords(scanner, perRecord, content.values, error))
        return { false, error };
    for (auto& list : content.values)
        list.shrink_to_fit();
    out = std::move(content);
    return { true, {} };
}

void applyResults(ResultsContent&& content, HistogramData& data, bool append)
{
    if (!append || data.recordCount() == 0) {
        data.values = std::move(content.values);
    } else {
        const std::size_t before = data.recordCount();
        const bool fifth = content.valuesPerRecord() == 5;
        for (int k = 0; k < kValueListCount; ++k) {
            auto& list = data.values[std::size_t(k)];
            const auto& added = content.values[std::size_t(k)];
            if (k == 4 && !fifth) {
                list.clear();
                continue;
            }
            if (k == 4)
                list.resize(before, 0.0);
            list.insert(list.end(), added.begin(), added.end());
        }
    }
    data.columnCount = content.columnCount;
    for (auto& list : data.comparison)
        list = {};
}

ReadResult readResultsText(std::string_view text, HistogramData& data, bool append)
{
    ResultsContent content;
    ReadResult result = parseResults(text, content);
    if (result.ok)
        applyResults(std::move(content), data, append);
    return result;
}

namespace {

/// Opens a regular file for reading; -1 with the message (the file and the system's reason) in error.
int openRegularFile(const std::string& path, struct stat& info, std::string& error)
{
    const int fd = openForReading(path, info);
    if (fd < 0) {
        error = "Не удалось открыть файл " + path + ": " + systemReason(errno) + ".";
        return -1;
    }
    return fd;
}

std::string tooLargeMessage(const std::string& path, std::uint64_t size)
{
    return "Файл результатов " + path + " слишком велик (" + std::to_string(size >> 20) + " МБ, допустимо не более "
        + std::to_string(kMaxResultsFileBytes >> 20) + " МБ).";
}

} // namespace

bool readWholeFile(const std::string& path, std::string& text, std::string& error)
{
    struct stat info { };
    const int fd = openRegularFile(path, info, error);
    if (fd < 0)
        return false;
    // The values of a file this size would not fit in memory either (8 bytes per value, at least
    // two characters per value in the file), so it is refused before anything is allocated.
    if (std::uint64_t(info.st_size) > kMaxResultsFileBytes) {
        ::close(fd);
        error = tooLargeMessage(path, std::uint64_t(info.st_size));
        return false;
    }
    try {
        text.resize(std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        error = "Недостаточно памяти для чтения файла " + path + ".";
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int reason = errno;
            ::close(fd);
            error = "Не удалось прочитать файл " + path + ": " + systemReason(reason) + ".";
            return false;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    text.resize(done);
    ::close(fd);
    return true;
}

ReadResult readResultsFile(const std::string& path, HistogramData& data, bool append)
{
    // Read block by block: the values are all that is held, not the file's text beside them.
    std::string error;
    struct stat info { };
    const int fd = openRegularFile(path, info, error);
    if (fd < 0)
        return { false, error };
    ::close(fd);
    if (std::uint64_t(info.st_size) > kMaxResultsFileBytes)
        return { false, tooLargeMessage(path, std::uint64_t(info.st_size)) };
    ResultsFileReader reader;
    if (!reader.open(path))
        return { false, reader.error() };
    ResultsContent content;
    content.columnCount = reader.columnCount();
    const int perRecord = content.valuesPerRecord();
    try {
        const std::size_t estimate = std::size_t(info.st_size) / std::size_t(perRecord * 4 + 2);
        for (int k = 0; k < perRecord; ++k)
            content.values[std::size_t(k)].reserve(estimate);
        std::array<double, kValueListCount> values {};
        while (reader.next(values))
            for (int k = 0; k < perRecord; ++k)
                content.values[std::size_t(k)].push_back(values[std::size_t(k)]);
    } catch (const std::bad_alloc&) {
        return { false, "Недостаточно памяти для чтения файла " + path + "." };
    }
    if (!reader.error().empty())
        return { false, reader.error() };
    for (auto& list : content.values)
        list.shrink_to_fit();
    applyResults(std::move(content), data, append);
    return { true, {} };
}

CompareResult readComparisonText(std::string_view text, HistogramData& data)
{
    CompareResult result;
    TokenScanner scanner(text);
    long resolution = 0;
    long columns = 0;
    if (!readWhole(scanner, resolution) || !readWhole(scanner, columns)) {
        result.error = "Ошибка чтения файла: первая строка файла сравнения должна содержать два целых числа "
                       "(разрешение и количество значений в записи).";
        return result;
    }
    scanner.skipLine();
    result.headerResolution = resolution;
    result.headerColumns = columns;

    if (columns != data.columnCount) {
        result.status = CompareResult::Status::ColCount;
        return result;
    }
    if (resolution < 1 || resolution > 1000000) {
        result.error = "Ошибка чтения файла: недопустимое разрешение " + std::to_string(resolution) + " ppi.";
        return result;
    }
    result.resolutionDiffers = resolution != data.fileResolution;

    ValueLists lists;
    if (!readRecords(scanner, data.valuesPerRecord(), lists, result.error))
        return result;
    data.comparison = std::move(lists);
    data.fileResolution = int(resolution);
    result.status = CompareResult::Status::Read;
    return result;
}

CompareResult readComparisonFile(const std::string& path, HistogramData& data)
{
    CompareResult result;
    std::string text;
    if (!readWholeFile(path, text, result.error))
        return result;
    return readComparisonText(text, data);
}

} // namespace sift

namespace sift {

namespace {

/// Blocks of an open file; a read error ends the text and is kept for the caller.
class FileBlockSource final : public BlockSource {
public:
    explicit FileBlockSource(int fd)
        : m_fd(fd)
    {
    }
    std::size_t read(char* data, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, data, size);
            if (n >= 0)
                return std::size_t(n);
            if (errno != EINTR) {
                m_error = errno;
                return 0;
            }
        }
    }
    int error() const { return m_error; }

private:
    int m_fd;
    int m_error = 0;
};

} // namespace

struct ResultsFileReader::State {
    std::string path;
    int fd = -1;
    std::size_t blockSize = 0;
    std::unique_ptr<FileBlockSource> source;
    std::unique_ptr<TokenScanner> scanner;
    int columnCount = 0;
    std::string headerError;
    std::string error;

    ~State()
    {
        scanner.reset();
        if (fd >= 0)
            ::close(fd);
    }

    // A fresh scanner at the file's start; false with the message when the file cannot be read.
    bool restart()
    {
        scanner.reset();
        if (::lseek(fd, 0, SEEK_SET) != 0)
            return readFailed(errno);
        source = std::make_unique<FileBlockSource>(fd);
        scanner = std::make_unique<TokenScanner>(*source, blockSize);
        return true;
    }

    bool readFailed(int reason)
    {
        error = "Не удалось прочитать файл " + path + ": " + systemReason(reason) + ".";
        return false;
    }
};

ResultsFileReader::ResultsFileReader(std::size_t blockSize)
    : m_state(std::make_unique<State>())
{
    m_state->blockSize = blockSize;
}

ResultsFileReader::~ResultsFileReader() = default;

bool ResultsFileReader::open(const std::string& path)
{
    State& s = *m_state;
    s.path = path;
    s.error.clear();
    struct stat info { };
    s.fd = openRegularFile(path, info, s.error);
    if (s.fd < 0 || !s.restart())
        return false;
    // A bad first line is kept for next(), as a bad token anywhere else.
    std::string error;
    if (!readColumnCount(*s.scanner, s.columnCount, error)) {
        s.headerError = error;
        s.error = error;
        return true;
    }
    if (s.source->error() != 0)
        return s.readFailed(s.source->error());
    return rewind();
}

bool ResultsFileReader::rewind()
{
    m_state->error = m_state->headerError;
    return m_state->restart();
}

int ResultsFileReader::columnCount() const
{
    return m_state->columnCount;
}

bool ResultsFileReader::next(std::array<double, kValueListCount>& values)
{
    State& s = *m_state;
    if (!s.scanner || !s.error.empty())
        return false;
    values.fill(0);
    const RecordStatus status = readRecord(*s.scanner, valuesPerRecord(), values.data(), s.error);
    // A read error ends the text early: whatever was read last is not to be trusted.
    if (s.source->error() != 0)
        return s.readFailed(s.source->error());
    return status == RecordStatus::Read;
}

const std::string& ResultsFileReader::error() const
{
    return m_state->error;
}

} // namespace sift
