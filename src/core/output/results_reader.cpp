#include "output/results_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sift {

namespace {

constexpr std::size_t kMaxTokenLength = 64;
constexpr unsigned char kEndOfFile = 26; // Ctrl+Z

/// Walks the text of a results or comparison file token by token. The text ends at the first
/// Ctrl+Z character or at its real end.
class TokenScanner {
public:
    explicit TokenScanner(std::string_view text)
        : m_pos(reinterpret_cast<const unsigned char*>(text.data()))
        , m_end(m_pos + text.size())
    {
        for (const unsigned char* p = m_pos; p != m_end; ++p) {
            if (*p == kEndOfFile) {
                m_end = p;
                break;
            }
        }
    }

    bool atEnd() const { return m_pos == m_end; }
    bool atLineEnd() const { return m_pos == m_end || *m_pos == '\r' || *m_pos == '\n'; }
    std::size_t line() const { return m_line; }

    /// Skips characters of code 32 or less other than CR and LF.
    void skipBlanks()
    {
        while (m_pos != m_end && *m_pos <= 32 && *m_pos != '\r' && *m_pos != '\n')
            ++m_pos;
    }

    /// Skips every character of code 32 or less, line ends included.
    void skipBlanksAndLineEnds()
    {
        while (m_pos != m_end && *m_pos <= 32) {
            countLine();
            ++m_pos;
        }
    }

    /// Skips the rest of the current line and its line end.
    void skipLine()
    {
        while (m_pos != m_end && *m_pos != '\r' && *m_pos != '\n')
            ++m_pos;
        if (m_pos != m_end && *m_pos == '\r') {
            countLine();
            ++m_pos;
        }
        if (m_pos != m_end && *m_pos == '\n') {
            countLine();
            ++m_pos;
        }
    }

    /// The token at the current position (the whole run of characters above code 32); empty at a blank.
    std::string_view token()
    {
        const unsigned char* start = m_pos;
        while (m_pos != m_end && *m_pos > 32)
            ++m_pos;
        return { reinterpret_cast<const char*>(start), std::size_t(m_pos - start) };
    }

private:
    // A line ends at LF, or at a CR that no LF follows.
    void countLine()
    {
        if (*m_pos == '\n' || (*m_pos == '\r' && (m_pos + 1 == m_end || m_pos[1] != '\n')))
            ++m_line;
    }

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

/// Reads records of perRecord values into lists until only blanks and line ends remain. A value
/// that would be read at the end of the text reads as 0.
bool readRecords(TokenScanner& scanner, int perRecord, ValueLists& lists, std::string& error)
{
    for (;;) {
        scanner.skipBlanksAndLineEnds();
        if (scanner.atEnd())
            return true;
        for (int k = 0; k < perRecord; ++k) {
            scanner.skipBlanksAndLineEnds();
            double value = 0;
            const std::size_t line = scanner.line();
            if (!scanner.atEnd() && !readValue(scanner, value, error))
                return false;
            // A size below zero is no measurement; it would also stretch the classes without end.
            if (value < 0) {
                error = "Ошибка чтения файла: отрицательный размер " + formatValue(value) + " (строка "
                    + std::to_string(line) + ").";
                return false;
            }
            lists[std::size_t(k)].push_back(value);
        }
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
    TokenScanner scanner(text);

    // Column count: the numbers on the first line.
    for (;;) {
        scanner.skipBlanks();
        if (scanner.atLineEnd())
            break;
        double ignored = 0;
        if (!readValue(scanner, ignored, error))
            return { false, error };
        ++content.columnCount;
    }

    // Read again from the start, as a stream of records.
    scanner = TokenScanner(text);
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

bool readWholeFile(const std::string& path, std::string& text, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = fd < 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        if (fd >= 0)
            ::close(fd);
        error = "Не удалось открыть файл " + path + ": " + std::strerror(reason) + ".";
        return false;
    }
    // The values of a file this size would not fit in memory either (8 bytes per value, at least
    // two characters per value in the file), so it is refused before anything is allocated.
    if (std::uint64_t(info.st_size) > kMaxResultsFileBytes) {
        ::close(fd);
        error = "Файл результатов " + path + " слишком велик (" + std::to_string(std::uint64_t(info.st_size) >> 20)
            + " МБ, допустимо не более " + std::to_string(kMaxResultsFileBytes >> 20) + " МБ).";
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
            error = "Не удалось прочитать файл " + path + ": " + std::strerror(reason) + ".";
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
    std::string text;
    std::string error;
    if (!readWholeFile(path, text, error))
        return { false, error };
    return readResultsText(text, data, append);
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
