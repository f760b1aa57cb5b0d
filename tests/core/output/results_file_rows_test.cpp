#include "output/results_file_rows.h"

#include "base/atomic_file.h"
#include "output/export_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace sift {
namespace {

namespace fs = std::filesystem;

class ResultsFileRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "siftlab-rows-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string file(const std::string& bytes)
    {
        const std::string path = (m_dir / "r.txt").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

// The table the results window holds for a file: numbers in column 0, the values as millimetre text.
ResultsTable tableOf(const ResultsContent& content, char separator)
{
    ResultsTable table;
    const int values = content.valuesPerRecord();
    table.setParticleTitles(values == 5);
    table.setRowCount(int(content.recordCount()) + 1);
    for (std::size_t r = 0; r < content.recordCount(); ++r) {
        table.setCell(0, int(r) + 1, std::to_string(r + 1));
        for (int v = 0; v < values; ++v)
            table.setCell(v + 1, int(r) + 1, formatMillimetres(content.values[std::size_t(v)][r], separator));
    }
    return table;
}

// A results text with the oddities a reader meets: CR, LF and CR LF line ends, runs of blanks and
// tabs, records split over lines, a last value missing, decimal commas, exponents.
std::string randomResults(std::mt19937& rng, bool whole)
{
    const char* const blanks[] = { " ", "  ", "\t", "\r\n", "\n", "\r", " \r\n" };
    std::uniform_int_distribution<int> pick(0, 6);
    std::uniform_int_distribution<int> value(0, 99999);
    std::ostringstream text;
    const int columns = rng() % 2 == 0 ? 4 : 5;
    for (int c = 0; c < columns; ++c)
        text << value(rng) << ' ';
    text << "\r\n";
    const int tokens = int(rng() % 1500);
    for (int t = 0; t < tokens; ++t) {
        const int v = value(rng);
        if (whole || rng() % 3 != 0)
            text << v;
        else if (rng() % 2 == 0)
            text << v / 100 << (rng() % 2 == 0 ? '.' : ',') << v % 100;
        else
            text << v << "e-3";
        text << blanks[pick(rng)];
    }
    return text.str();
}

// Read through a small buffer, a file gives the values and the messages of the whole-text reader,
// whatever falls on a buffer's edge (a CR before its LF, a token, the Ctrl+Z end).
TEST_F(ResultsFileRowsTest, BlockReaderReadsAsTheWholeTextReader)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        std::string text = randomResults(rng, round % 2 == 0);
        if (round % 5 == 1) // a bad token somewhere: the message names its line
            text.insert(rng() % text.size(), " x9 ");
        if (round % 5 == 2) // a token over the length limit
            text.insert(rng() % text.size(), std::string(" ").append(70 + rng() % 600, '7').append(" "));
        if (round % 5 == 3) // the end of the text
            text.insert(rng() % text.size(), 1, '\x1A');
        ResultsContent expected;
        const ReadResult whole = parseResults(text, expected);

        ResultsFileReader reader(1 + rng() % 300);
        ASSERT_TRUE(reader.open(file(text))) << reader.error();
        ValueLists lists;
        std::array<double, kValueListCount> values {};
        while (reader.next(values))
            for (int k = 0; k < reader.valuesPerRecord(); ++k)
                lists[std::size_t(k)].push_back(values[std::size_t(k)]);
        ASSERT_EQ(reader.error(), whole.error) << round;
        if (!whole.ok)
            continue;
        EXPECT_EQ(reader.columnCount(), expected.columnCount) << round;
        EXPECT_EQ(lists, expected.values) << round;
    }
}

// Streamed from the file, every format gives the bytes of the table export, in pixels, as read
// and converted to millimetres.
TEST_F(ResultsFileRowsTest, StreamedExportEqualsTheTableExport)
{
    std::mt19937 rng(11);
    const ExportFormat formats[]
        = { ExportFormat::Dif, ExportFormat::Rtf, ExportFormat::Txt, ExportFormat::Prn, ExportFormat::Csv };
    for (int round = 0; round < 60; ++round) {
        const bool whole = round % 3 != 2;
        const std::string path = file(randomResults(rng, whole));
        ResultsContent content;
        std::ifstream in(path, std::ios::binary);
        const std::string text { std::istreambuf_iterator<char>(in), {} };
        ASSERT_TRUE(parseResults(text, content).ok);
        const bool comma = rng() % 2 == 0;
        const char separator = comma ? ',' : '.';
        ResultsTable table = tableOf(content, separator);
        const bool toMillimetres = whole && round % 3 == 1 && content.recordCount() > 0;
        const MillimetreScale scale { int(100 + rng() % 1200), int(1 + rng() % 6) };
        if (toMillimetres)
            convertToMillimetres(table, scale, separator);
        const ExportFormat format = formats[round % 5];
        const ExportOptions options { whole && !toMillimetres, comma, 96 };

        ResultsFileRows rows(separator, 100 + rng() % 500);
        ASSERT_TRUE(rows.open(path));
        ASSERT_TRUE(rows.scan()) << rows.error();
        EXPECT_EQ(rows.dataRowCount(), long(content.recordCount()));
        EXPECT_EQ(rows.unitsArePixels(), whole || content.recordCount() == 0) << round;
        if (toMillimetres)
            rows.convertToMillimetres(scale);
        std::ostringstream out;
        NullProgress progress;
        writeExport(out, rows, format, options, progress);
        EXPECT_EQ(out.str(), exportBytes(table, format, options)) << round << " format " << int(format);
    }
}

// A file that changes between the check and the writing is refused, and the export leaves the
// old output as it was.
TEST_F(ResultsFileRowsTest, FileChangedWhileExportingIsRefused)
{
    const std::string path = file("1 2 3 4 \r\n5 6 7 8 \r\n");
    const std::string out = (m_dir / "out.txt").string();
    writeFileAtomically(out, std::string_view("old"));
    for (const char* changed : { "1 2 3 4 \r\n", "1 2 3 4 \r\n5 6 7 8 \r\n9 9 9 9 \r\n" }) {
        ResultsFileRows rows('.', 64);
        ASSERT_TRUE(rows.open(path));
        ASSERT_TRUE(rows.scan());
        file(changed); // rewritten in place: the open file sees the new bytes
        NullProgress progress;
        try {
            writeFileAtomically(
                out, [&](std::ostream& stream) { writeExport(stream, rows, ExportFormat::Txt, {}, progress); });
            ADD_FAILURE() << "no error for " << changed;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("изменился"), std::string::npos) << e.what();
        }
        std::ifstream in(out, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
        file("1 2 3 4 \r\n5 6 7 8 \r\n");
    }
}

} // namespace
} // namespace sift
